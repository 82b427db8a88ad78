// The preview's pages on the web engine, in a module of their own that the
// program loads when it shows its first page: the engine's libraries and its
// drawing context cost start-up time that a session without a preview need
// not pay.
#include "shell/CWebEngineHtmlPage.h"
#include "views/IHtmlPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>

// The engine makes the drawing context it shares with the widgets here; it
// does so by itself only when it is loaded before the application object.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

using shell::IsPreviewableAddress;

namespace {

// Moves a page saved whole into scratch to path: its folder of parts
// ("<name>_files", as the engine names it) first, replacing the earlier one,
// then the page over the earlier page.
bool MoveSavedPage(const QString& scratch, const QString& path) {
    const QFileInfo target(path);
    const QString parts = target.completeBaseName() + QStringLiteral("_files");
    const QString newParts = scratch + QLatin1Char('/') + parts;
    const QString oldParts = target.absolutePath() + QLatin1Char('/') + parts;
    if (QFileInfo(newParts).isDir()) {
        const QFileInfo old(oldParts);
        const QString aside = scratch + QStringLiteral("/earlier parts");
        if (old.exists() || old.isSymLink()) {
            if (old.isSymLink() || !old.isDir() || !QDir().rename(oldParts, aside)) return false;
        }
        if (!QDir().rename(newParts, oldParts)) {
            if (QFileInfo(aside).isDir()) QDir().rename(aside, oldParts);
            return false;
        }
    }
    return std::rename(QFile::encodeName(scratch + QLatin1Char('/') + target.fileName()).constData(),
                       QFile::encodeName(path).constData()) == 0;
}

class CWebEngineHtmlPage;

// The engine's page: windows a page opens go to the preview's tabs.
class TxWebPage : public QWebEnginePage {
public:
    TxWebPage(CWebEngineHtmlPage* owner, QObject* parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    CWebEngineHtmlPage* m_owner;
};

class CWebEngineHtmlPage : public IHtmlPage {
public:
    CWebEngineHtmlPage(IHtmlPageEvents* events, QWidget* parent) : m_events(events) {
        m_view = new QWebEngineView(parent);
        m_view->setObjectName(QStringLiteral("webView"));
        m_page = new TxWebPage(this, m_view);
        // Outside addresses get the engine's safe defaults, stated here so
        // that nothing loosens them by accident.
        QWebEngineSettings* s = m_page->settings();
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
        // A page opens no window by itself (from a timer, on loading, in a
        // loop); a link or button the user clicks still opens its tab.
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        m_view->setPage(m_page);
        QObject::connect(m_page, &QWebEnginePage::loadStarted, m_view, [this] {
            m_loading = true;
            m_events->OnProgressChange(0, 100);
        });
        QObject::connect(m_page, &QWebEnginePage::loadProgress, m_view, [this](int p) {
            if (m_loading) m_events->OnProgressChange(p, 100);
        });
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, [this](bool) {
            m_loading = false;
            commandStates();
            m_events->OnNavigateComplete2(LocationUrl());
        });
        QObject::connect(m_page, &QWebEnginePage::urlChanged, m_view, [this](const QUrl&) { commandStates(); });
        QObject::connect(m_page, &QWebEnginePage::titleChanged, m_view,
                         [this](const QString& title) { m_events->OnTitleChange(title); });
    }
    ~CWebEngineHtmlPage() override { delete m_view; }

    QWidget* Widget() override { return m_view; }
    QWebEnginePage* EnginePage() const { return m_page; }
    IHtmlPageEvents* Events() const { return m_events; }

    void Navigate(const QString& url) override {
        if (!IsPreviewableAddress(url)) return;
        m_view->setUrl(QUrl::fromUserInput(url));
    }
    void GoBack() override { m_view->back(); }
    void GoForward() override { m_view->forward(); }
    void Stop() override { m_view->stop(); }
    void Refresh() override { m_view->reload(); }
    void SaveAs(const QString& path, std::function<void(bool)> done) override {
        // The engine writes the page and its folder of parts into a scratch
        // folder beside the target; only a save that ended whole is moved
        // into place, so a failed one (a full disk) leaves the earlier page.
        const QFileInfo target(path);
        const QString scratch = target.absolutePath() + QStringLiteral("/.tavlex-page-") +
                                QString::number(QRandomGenerator::global()->generate64(), 16);
        if ((target.exists() && !target.isFile()) || !QDir().mkdir(scratch)) {
            done(false);
            return;
        }
        QWebEngineProfile* profile = m_page->profile();
        // One save listens at a time: one whose request never came is replaced.
        QObject::disconnect(m_saveListener);
        const QString inScratch = scratch + QLatin1Char('/') + target.fileName();
        m_saveListener = QObject::connect(profile, &QWebEngineProfile::downloadRequested, m_view,
            [this, done, path, scratch, inScratch](QWebEngineDownloadRequest* request) {
                if (request->page() != m_page || !request->isSavePageDownload()) return;
                QObject::disconnect(m_saveListener);
                if (request->state() == QWebEngineDownloadRequest::DownloadRequested) request->accept();
                // Told from the event loop, not from inside the engine's signal.
                auto finished = [this, request, done, path, scratch, inScratch] {
                    if (!request->isFinished()) return;
                    // The engine reports a page save complete even when it could
                    // not write the file (a full disk leaves it empty): the file itself tells.
                    const QFileInfo written(inScratch);
                    const bool saved = request->state() == QWebEngineDownloadRequest::DownloadCompleted &&
                                       written.isFile() && written.size() > 0 && MoveSavedPage(scratch, path);
                    QDir(scratch).removeRecursively();
                    QMetaObject::invokeMethod(m_view, [done, saved] { done(saved); }, Qt::QueuedConnection);
                };
                if (request->isFinished()) finished();
                else QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, m_view, finished);
            });
        m_page->save(inScratch, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
    }
    QString LocationName() const override {
        const QString title = m_page->title();
        return title.isEmpty() ? LocationUrl() : title;
    }
    QString LocationUrl() const override { return m_page->url().toString(); }

private:
    void commandStates() {
        m_events->OnCommandStateChange(IHtmlPageEvents::CSC_NAVIGATEFORWARD, m_page->history()->canGoForward());
        m_events->OnCommandStateChange(IHtmlPageEvents::CSC_NAVIGATEBACK, m_page->history()->canGoBack());
    }

    IHtmlPageEvents* m_events;
    QWebEngineView* m_view = nullptr;
    TxWebPage* m_page = nullptr;
    QMetaObject::Connection m_saveListener;   // the save waiting for its download request
    bool m_loading = false;
};

QWebEnginePage* TxWebPage::createWindow(WebWindowType) {
    IHtmlPage* target = m_owner->Events()->OnNewWindow2();
    auto* page = dynamic_cast<CWebEngineHtmlPage*>(target);
    return page ? page->EnginePage() : nullptr;
}

} // namespace

extern "C" Q_DECL_EXPORT IHtmlPage* tavlex_CreateWebEngineHtmlPage(IHtmlPageEvents* events, QWidget* parent) {
    static const bool ready = [] {
        QtWebEngineCore::initialize();
        return true;
    }();
    (void)ready;
    return new CWebEngineHtmlPage(events, parent);
}
