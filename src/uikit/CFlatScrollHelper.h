#pragma once
// Flat scroll-bar calls mapped onto the scroll bars of a Qt scroll area. The
// flat look itself comes from the kit's style; these calls reach the bars'
// range, position, page, enabling and visibility.

#include <QPointer>

class QAbstractScrollArea;
class QScrollBar;
class QWidget;

class CFlatScrollHelper {
public:
    enum Bar { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
    enum Arrows { ESB_ENABLE_BOTH = 0, ESB_DISABLE_LTUP = 1, ESB_DISABLE_RTDN = 2, ESB_DISABLE_BOTH = 3 };
    enum InfoMask { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
                    SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS };
    enum Prop { WSB_PROP_CYVSCROLL = 0x1, WSB_PROP_CXHSCROLL = 0x2, WSB_PROP_CYHSCROLL = 0x4, WSB_PROP_CXVSCROLL = 0x8,
                WSB_PROP_VSTYLE = 0x100, WSB_PROP_HSTYLE = 0x200 };

    struct ScrollInfo {
        unsigned fMask = 0;
        int nMin = 0;
        int nMax = 0;
        unsigned nPage = 0;
        int nPos = 0;
        int nTrackPos = 0;
    };

    CFlatScrollHelper() = default;
    virtual ~CFlatScrollHelper(); // only forgets the window

    // False when the window is not a scroll area.
    bool Initialize(QWidget* window);
    // The window stays attached.
    bool Uninitialize();
    QWidget* Window() const { return m_wnd; }
    bool IsInitialized() const { return m_initialized; }

    bool EnableScrollBar(int bar, unsigned arrows);
    bool ShowScrollBar(int bar, bool show);
    bool GetScrollRange(int bar, int* minPos, int* maxPos) const;
    bool GetScrollInfo(int bar, ScrollInfo* info) const;
    int GetScrollPos(int bar) const;
    bool GetScrollProp(int prop, int* value) const;
    // Returns the previous position (0 on failure).
    int SetScrollPos(int bar, int pos, bool redraw = true);
    // Returns the new position.
    int SetScrollInfo(int bar, const ScrollInfo* info, bool redraw = true);
    bool SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
    bool SetScrollProp(int prop, int value, bool redraw = true);

private:
    QAbstractScrollArea* Area() const;
    QScrollBar* BarOf(int bar) const;

    QPointer<QWidget> m_wnd;
    bool m_initialized = false;
    int m_vStyle = 0;
    int m_hStyle = 0;
};
