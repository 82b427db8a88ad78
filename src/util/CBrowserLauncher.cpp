#include "util/CBrowserLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {
// The watched programs still running. Never destroyed: a process object
// that is destroyed ends its program, and a browser outlives this one.
QSet<QProcess*>& running() {
    static auto* set = new QSet<QProcess*>;
    return *set;
}

CBrowserLauncher::DesktopOpener& desktopOpener() {
    static CBrowserLauncher::DesktopOpener opener;
    return opener;
}

// Field codes of a desktop entry's Exec line that stand for the address, and
// those that stand for nothing here.
bool IsAddressCode(const QString& arg) {
    return arg == QLatin1String("%u") || arg == QLatin1String("%U") || arg == QLatin1String("%f") ||
           arg == QLatin1String("%F");
}
bool IsDroppedCode(const QString& arg) {
    return arg == QLatin1String("%i") || arg == QLatin1String("%c") || arg == QLatin1String("%k");
}

// Whether a program could be started, in the starter's own terms.
int CheckProgram(const QString& program) {
    if (!program.contains(QLatin1Char('/'))) {
        return QStandardPaths::findExecutable(program).isEmpty() ? CBrowserLauncher::RUN_FILE_NOT_FOUND
                                                                 : CBrowserLauncher::RUN_OK;
    }
    const QFileInfo info(program);
    if (!info.dir().exists()) return CBrowserLauncher::RUN_PATH_NOT_FOUND;
    if (!info.exists()) return CBrowserLauncher::RUN_FILE_NOT_FOUND;
    if (!info.isFile() || !info.isExecutable()) return CBrowserLauncher::RUN_BAD_FORMAT;
    return CBrowserLauncher::RUN_OK;
}
} // namespace

CBrowserLauncher::Plan CBrowserLauncher::MakePlan(int browseProg, const QString& browserPath,
                                                  const QString& address) {
    Plan plan;
    const QString url = address.trimmed();
    // A browser would take such an address for one of its options.
    if (url.startsWith(QLatin1Char('-'))) {
        plan.refused = true;
        return plan;
    }
    const bool chosen = browseProg == BROWSE_IE || browseProg == BROWSE_NETSCAPE || browseProg == BROWSE_OPERA;
    const QString setting = browserPath.trimmed();
    if (!chosen || setting.isEmpty()) {
        plan.useDesktop = true;
        plan.url = url;
        // The desktop's opener would take a plain path for a file and hand it
        // to whatever program opens files of its type; only a written file:
        // address opens a file.
        plan.localPath = QUrl(url).scheme().isEmpty() && QUrl::fromUserInput(url).isLocalFile();
        return plan;
    }
    // A program file whose path has blanks, picked in the options, is one word.
    QStringList words = QFileInfo(setting).isFile() ? QStringList{setting} : QProcess::splitCommand(setting);
    if (words.isEmpty()) {
        plan.useDesktop = true;
        plan.url = url;
        return plan;
    }
    plan.program = words.takeFirst();
    bool placed = false;
    for (const QString& word : words) {
        if (IsDroppedCode(word)) continue;
        if (IsAddressCode(word)) {
            plan.arguments << url;
            placed = true;
        } else if (word.contains(QLatin1String("%1"))) {
            QString arg = word;
            plan.arguments << arg.replace(QLatin1String("%1"), url);
            placed = true;
        } else {
            plan.arguments << word;
        }
    }
    if (!placed) plan.arguments << url;
    return plan;
}

int CBrowserLauncher::Open(int browseProg, const QString& browserPath, const QString& address,
                           LateFailure lateFailure) {
    return Run(MakePlan(browseProg, browserPath, address), std::move(lateFailure));
}

int CBrowserLauncher::Run(const Plan& plan, LateFailure lateFailure) {
    if (plan.refused) return RUN_REFUSED;
    if (plan.useDesktop) {
        if (plan.url.isEmpty()) return RUN_FILE_NOT_FOUND;
        if (plan.localPath) return RUN_LOCAL_PATH;
        const QUrl url = QUrl::fromUserInput(plan.url);
        if (desktopOpener()) return desktopOpener()(url) ? RUN_OK : RUN_FILE_NOT_FOUND;
        // The desktop's own opener, as the platform would start it, but
        // watched: it fails after it started when it finds no browser.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (!opener.isEmpty())
            return StartWatched(opener, {QString::fromLatin1(url.toEncoded())}, std::move(lateFailure))
                       ? RUN_OK
                       : RUN_FILE_NOT_FOUND;
        return QDesktopServices::openUrl(url) ? RUN_OK : RUN_FILE_NOT_FOUND;
    }
    const int check = CheckProgram(plan.program);
    if (check != RUN_OK) return check;
    return StartWatched(plan.program, plan.arguments, std::move(lateFailure)) ? RUN_OK : RUN_BAD_FORMAT;
}

bool CBrowserLauncher::StartWatched(const QString& program, const QStringList& arguments, LateFailure lateFailure) {
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, clock, lateFailure](int code, QProcess::ExitStatus status) {
                         const bool failed = status != QProcess::NormalExit || code != 0;
                         running().remove(process);
                         process->deleteLater();
                         if (failed && lateFailure && clock->elapsed() <= kWatchMs) lateFailure(RUN_OPEN_FAILED);
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    running().insert(process);
    return true;
}

QString CBrowserLauncher::ResultText(int result) {
    switch (result) {
    case RUN_OUT_OF_MEMORY: return QStringLiteral("The system is out of memory or resources.");
    case RUN_BAD_FORMAT: return QStringLiteral("The .exe file is invalid (non-Win32 .exe or error in .exe image).");
    case RUN_FILE_NOT_FOUND: return QStringLiteral("The specified file was not found.");
    case RUN_PATH_NOT_FOUND: return QStringLiteral("The specified path was not found.");
    case RUN_REFUSED: return QStringLiteral("An address that begins with \"-\" is not opened.");
    case RUN_LOCAL_PATH: return QStringLiteral("A local path is not an Internet address; it is not opened.");
    case RUN_OPEN_FAILED: return QStringLiteral("The browser could not open the address.");
    default: return QString();
    }
}

void CBrowserLauncher::SetDesktopOpener(DesktopOpener opener) { desktopOpener() = std::move(opener); }
