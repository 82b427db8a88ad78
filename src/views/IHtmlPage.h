#pragma once
// One web page of a preview tab, as the tab logic sees it: the browser
// operations it calls and the events the page reports back. The program's
// page is a web-engine view; tests use a fake.

#include <QString>

#include <functional>

class QWidget;
class IHtmlPage;

// What a page tells its view.
class IHtmlPageEvents {
public:
    // Command states of OnCommandStateChange.
    enum : int { CSC_NAVIGATEFORWARD = 1, CSC_NAVIGATEBACK = 2 };

    virtual ~IHtmlPageEvents() = default;
    virtual void OnNavigateComplete2(const QString& url) = 0;
    virtual void OnProgressChange(long progress, long progressMax) = 0;
    virtual void OnCommandStateChange(long command, bool enable) = 0;
    virtual void OnTitleChange(const QString& title) = 0;
    // The page asks for a new window: the page it opens in, or null for none.
    virtual IHtmlPage* OnNewWindow2() = 0;
};

class IHtmlPage {
public:
    virtual ~IHtmlPage() = default;
    // The widget that shows the page (owned by the page's view once shown).
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QString& url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome(const QString& homeUrl) { Navigate(homeUrl); }
    virtual void Stop() = 0;
    virtual void Refresh() = 0;
    // Saves the page into a file and reports the outcome once it is known
    // (perhaps later, from the event loop).
    virtual void SaveAs(const QString& path, std::function<void(bool saved)> done) = 0;
    // The page's title and address.
    virtual QString LocationName() const = 0;
    virtual QString LocationUrl() const = 0;
};
