// The preview's pages on the web engine, in a module of their own that the
// program loads when it shows its first page: the engine's libraries and its
// drawing context cost start-up time that a session without a preview need
// not pay.
#include "shell/CWebEngineHtmlPage.h"
#include "views/IHtmlPage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The engine makes the drawing context it shares with the widgets here; it
// does so by itself only when it is loaded before the application object.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

using shell::IsPreviewableAddress;

namespace {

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
        // save() only asks for the download; its request tells when it ended.
        QWebEngineProfile* profile = m_page->profile();
        const QDateTime since = QDateTime::currentDateTime().addSecs(-2);   // file times may be coarse
        // One save listens at a time: one whose request never came is replaced.
        QObject::disconnect(m_saveListener);
        m_saveListener = QObject::connect(profile, &QWebEngineProfile::downloadRequested, m_view,
            [this, done, path, since](QWebEngineDownloadRequest* request) {
                if (request->page() != m_page || !request->isSavePageDownload()) return;
                QObject::disconnect(m_saveListener);
                if (request->state() == QWebEngineDownloadRequest::DownloadRequested) request->accept();
                // Told from the event loop, not from inside the engine's signal.
                auto finished = [this, request, done, path, since] {
                    if (!request->isFinished()) return;
                    // The engine reports a page save complete even when it could
                    // not write the file: the file itself tells.
                    const QFileInfo file(path);
                    const bool saved = request->state() == QWebEngineDownloadRequest::DownloadCompleted &&
                                       file.isFile() && file.lastModified() >= since;
                    QMetaObject::invokeMethod(m_view, [done, saved] { done(saved); }, Qt::QueuedConnection);
                };
                if (request->isFinished()) finished();
                else QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, m_view, finished);
            });
        m_page->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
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
