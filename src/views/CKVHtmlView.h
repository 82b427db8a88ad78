#pragma once
// The view of one preview tab: it holds its page (made when first needed,
// so an empty tab starts no browser), keeps the page's back and forward
// states, reports loading progress in the status bar and passes title
// changes and new-window requests to its tab pane.

#include "views/IHtmlPage.h"

#include <QWidget>

#include <functional>
#include <memory>

class CHtmlPreView;

class CKVHtmlView : public QWidget, public IHtmlPageEvents {
    Q_OBJECT
public:
    using PageFactory = std::function<IHtmlPage*(IHtmlPageEvents* events, QWidget* parent)>;

    explicit CKVHtmlView(CHtmlPreView* owner, QWidget* parent = nullptr);
    ~CKVHtmlView() override;

    // The page, made on first use; null when no page can be made.
    IHtmlPage* Page();
    bool HasPage() const { return m_page != nullptr; }

    bool CanGoBack() const { return m_bCanGoBack; }
    bool CanGoForward() const { return m_bCanGoForward; }
    QString GetLocationName() const;
    QString GetLocationURL() const;

    void Navigate2(const QString& url);
    void GoBack();
    void GoForward();
    void GoHome();
    void Stop();
    void Refresh();

    // Page events.
    void OnNavigateComplete2(const QString& url) override;
    void OnProgressChange(long progress, long progressMax) override;
    void OnCommandStateChange(long command, bool enable) override;
    void OnTitleChange(const QString& title) override;
    IHtmlPage* OnNewWindow2() override;

    // The percentage for the status bar, or -1 to leave the position unchanged.
    static int ProgressPercent(long progress, long progressMax);

    // How every view makes its page (the program sets the web engine's).
    static void SetPageFactory(PageFactory factory);
    static bool HasPageFactory();
    // The home page: SystemOption\HomePage, "about:blank" by default.
    static QString HomePage();

private:
    CHtmlPreView* m_owner;
    std::unique_ptr<IHtmlPage> m_page;
    bool m_bCanGoForward = false;
    bool m_bCanGoBack = false;
};
