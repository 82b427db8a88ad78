#include "shell/CWebEngineHtmlPage.h"

#include "util/TextUtil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <unistd.h>

namespace shell {

namespace {

using CreatePage = IHtmlPage* (*)(IHtmlPageEvents*, QWidget*);

// The module with the engine's pages: beside the program, or in its
// ../lib/tavlex; a build's tests name their build folder in TAVLEX_PLUGIN_DIR.
QString PageModulePath() {
    static const QString path = [] {
        QStringList dirs;
        if (const QString given = qEnvironmentVariable("TAVLEX_PLUGIN_DIR"); !given.isEmpty()) dirs << given;
        const QString program = QCoreApplication::applicationDirPath();
        dirs << program << program + QStringLiteral("/../lib/tavlex");
        for (const QString& dir : dirs) {
            const QString file = dir + QStringLiteral("/libtavlex_webpage.so");
            if (QFileInfo::exists(file)) return QFileInfo(file).absoluteFilePath();
        }
        return QString();
    }();
    return path;
}

CreatePage PageFactory() {
    static const CreatePage create = []() -> CreatePage {
        const QString path = PageModulePath();
        if (path.isEmpty()) return nullptr;
        // The engine looks for this as it loads: its pages share their
        // drawing contexts with the widgets.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QLibrary module(path);
        auto f = reinterpret_cast<CreatePage>(module.resolve("tavlex_CreateWebEngineHtmlPage"));
        if (!f) DebugTraceText(QStringLiteral("web engine module not loaded: ") + module.errorString());
        return f;   // the module stays loaded for the life of the program
    }();
    return create;
}

} // namespace

bool WebEngineBlockedForRoot(bool root, const QByteArray& disableSandbox, const QByteArray& chromiumFlags) {
    if (!root) return false;
    const QByteArray off = disableSandbox.trimmed();
    if (!off.isEmpty() && off != "0") return false;
    return !chromiumFlags.split(' ').contains("--no-sandbox");
}

bool HaveWebEngine() {
    return !WebEngineBlockedForRoot(::geteuid() == 0, qgetenv("QTWEBENGINE_DISABLE_SANDBOX"),
                                    qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")) &&
           !PageModulePath().isEmpty();
}

IHtmlPage* CreateWebEngineHtmlPage(IHtmlPageEvents* events, QWidget* parent) {
    const CreatePage create = PageFactory();
    return create ? create(events, parent) : nullptr;
}

} // namespace shell
