#pragma once
// The tabbed web preview under the bookmark list: tabs along the bottom,
// always at least one, each a CKVHtmlView; the browse commands work on the
// current tab. New pages are offered while fewer than 30 tabs are open; a
// window that a page opens always gets a tab of its own.

#include <QTabWidget>

#include <functional>

#include "uikit/CommandIds.h"

class CKVHtmlView;
class CAddressComboBox;
class IHtmlPage;
class QMenu;

class CHtmlPreView : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTabs = 30;
    static constexpr int kTitleLength = 20;
    enum : int { IDR_PREVIEW_MENU = 205 };

    explicit CHtmlPreView(QWidget* parent = nullptr);
    ~CHtmlPreView() override;

    // The first tab (the first update).
    void OnInitialUpdate();

    // Whether pages can be shown: a web engine is there and runs.
    static bool IsAvailable();
    // Says that the preview is not available.
    static void TellNotAvailable(QWidget* owner);

    void Navigate(const QString& address);
    void NavigateTypedAddress();
    CKVHtmlView* NewTab();
    // A new tab for a window a page opens; its page, or null.
    IHtmlPage* OpenNewWindowTab();

    int GetTabCount() const { return count(); }
    int GetCurTab() const { return currentIndex(); }
    CKVHtmlView* GetTabView(int index) const;
    CKVHtmlView* GetCurrentTabView() const;
    int FindTab(const QWidget* view) const;
    QString GetCurrentUrl() const;

    // Commands and their enable rules.
    void GoHome();
    void GoBack();
    void GoForward();
    void StopPage();
    void RefreshPage();
    void NewPage();
    void SelectPrevTab();
    void SelectNextTab();
    void CloseCurrentPage();
    void CloseAllPages();
    void SavePageAs();
    void AddPageToBookmarks();
    bool CanGoHome() const { return count() > 0; }
    bool CanGoBack() const;
    bool CanGoForward() const;
    bool CanStop() const { return count() > 0; }
    bool CanRefresh() const { return count() > 0; }
    bool CanSavePage() const { return count() > 0; }
    bool CanAddTab() const { return count() < kMaxTabs; }
    bool HasTypedAddress() const;
    bool HasPrevTab() const { return currentIndex() > 0; }
    bool HasNextTab() const { return currentIndex() >= 0 && currentIndex() + 1 < count(); }
    bool CanClosePage() const { return currentIndex() >= 0 && count() >= 2; }
    bool CanCloseAll() const { return count() > 1; }

    // A view's title changed.
    void OnTitleChanged(CKVHtmlView* view);
    // A view's back or forward state changed.
    void OnCommandStateChanged(CKVHtmlView* view);
    // The label of a title: at most 20 characters, then "...".
    static QString TabLabel(const QString& title);

    // The address box of the browse bar that Navigate fills.
    void SetAddressBox(CAddressComboBox* box);
    CAddressComboBox* AddressBox() const { return m_address; }

    // Adds the page as a bookmark of the selected folder (name, address);
    // the program sets it.
    using AddRecord = std::function<void(const QString& name, const QString& url)>;
    void SetAddRecord(AddRecord add) { m_addRecord = std::move(add); }
    // Builds the tab bar's context menu (menu 205); the program sets it.
    using MenuProvider = std::function<QMenu*(QWidget* parent)>;
    static void SetMenuProvider(MenuProvider provider);

signals:
    // What the browse commands' rules read changed: the tabs, the current
    // tab, its back or forward state, or the typed address.
    void browseStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void removeAllTabs();

    CAddressComboBox* m_address = nullptr;
    AddRecord m_addRecord;
};

// The preview pane of the main window; null when none exists.
CHtmlPreView* GetHtmlPreView();
void SetHtmlPreView(CHtmlPreView* view);
