#pragma once
// The property sheet that the property dialogs embed as a child: a grey tab
// strip (COwnerTabCtrl, owner-drawn from about 80 ms after creation) over
// the area of the active page. Pages are created when first activated.

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace uikit {

class CKVPropteryPage;
class COwnerTabCtrl;

enum : int { PSBTN_APPLYNOW = 4 };

class CKVPropShtCtrl : public QWidget {
    Q_OBJECT
public:
    CKVPropShtCtrl();
    CKVPropShtCtrl(const QString& caption, QWidget* parent, int firstPage = 0);
    ~CKVPropShtCtrl() override;

    void AddPage(CKVPropteryPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CKVPropteryPage* GetPage(int index) const;
    int GetPageIndex(const CKVPropteryPage* page) const;
    int GetActiveIndex() const { return m_nActive; }
    CKVPropteryPage* GetActivePage() const { return GetPage(m_nActive); }
    // Makes a page active (creating it first); false when the active page
    // refuses to be left or the index is out of range.
    bool SetActivePage(int index);

    // Creates the sheet's window as a child of parent; its size is known at
    // once (the largest page plus the tab strip).
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_bCreated; }

    // PSBTN_APPLYNOW: the active page brings its data in, then every
    // created page applies. False when the active page refused.
    bool PressButton(int button);

    // Activation from the host: the keyboard focus returns into the page.
    void OnActivate(int state);

    // The tab strip, once attached (nullptr before).
    COwnerTabCtrl* TabCtrl() const { return m_bTabAttached ? m_pTab : nullptr; }

protected:
    void timerEvent(QTimerEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Init();
    QRect PageRect() const;

    QList<QPointer<CKVPropteryPage>> m_pages;
    COwnerTabCtrl* m_pTab = nullptr;
    bool m_bTabAttached = false;
    int m_nTimer = 0;
    int m_nActive = -1;
    int m_nFirstPage = 0;
    bool m_bCreated = false;
    QSize m_pageSize;
};

} // namespace uikit
