#pragma once
// The frameless, skinned main-window base: four skin bars along the edges
// around an inner main window that carries the menu bar, tool bars, docking
// bars, status bar and central panes. Keeps a minimum width of 250 pixels and
// can stay on top of other windows.

#include <QRect>
#include <QWidget>

class QMainWindow;

namespace uikit {

class CSkinBar;

class CKVNeoFrmWnd : public QWidget {
    Q_OBJECT
public:
    // System commands the caption band sends (the Windows values).
    enum SysCommand { SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120 };
    // The window manager keeps a dragged edge this far from the other one.
    static constexpr int kMinWidth = 250;

    explicit CKVNeoFrmWnd(QWidget* parent = nullptr);
    ~CKVNeoFrmWnd() override;

    // The window that holds the menu bar, bars and panes inside the skin.
    QMainWindow* InnerWindow() const { return m_inner; }

    CSkinBar* TopBar() const { return m_top; }
    CSkinBar* LeftBar() const { return m_left; }
    CSkinBar* RightBar() const { return m_right; }
    CSkinBar* BottomBar() const { return m_bottom; }

    bool IsTopMost() const { return m_topMost; }
    void SetTopMost(bool on);

    // A system command from the caption band; the main frame overrides minimise.
    Q_INVOKABLE virtual void OnSysCommand(int sc);

    // The closing zoom, then the window goes; returns false when it could not close.
    virtual bool DestroyWindow();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // The opening effect over the window rectangle, run when shown or hidden.
    virtual void PlayShowEffect(bool showing);
    // The closing zoom to a 20 x 20 square at the window's centre; the window
    // then goes without an opening effect.
    void PlayCloseEffect();

private:
    QMainWindow* m_inner = nullptr;
    CSkinBar* m_top = nullptr;
    CSkinBar* m_left = nullptr;
    CSkinBar* m_right = nullptr;
    CSkinBar* m_bottom = nullptr;
    bool m_topMost = false;
    int m_nQuietShows = 0;   // > 0 while the window is hidden and shown again only to change its flags
    bool m_bClosed = false;  // the closing zoom ran: no opening effect as the window goes
};

} // namespace uikit
