#pragma once
// The property sheets' tab strip, drawn on grey: the selected tab's text
// centred and one edge height higher than the others', which sit at the
// bottom of their tabs.

#include <QColor>
#include <QFont>
#include <QTabBar>

#include <optional>

namespace uikit {

class COwnerTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit COwnerTabCtrl(QWidget* parent = nullptr);
    ~COwnerTabCtrl() override;

    static constexpr int kEdge = 2;  // the system's edge height

    void SetTextColors(const QColor& selected, const QColor& other);
    QColor SelectedTextColor() const { return m_crSelected; }
    QColor OtherTextColor() const { return m_crOther; }
    // Copies two fonts; the control itself takes the larger.
    void SetFonts(const QFont& selected, const QFont& other);
    // Builds both fonts from the control's font; the control takes the heavier.
    void SetFonts(int selWeight, bool selItalic, bool selUnderline, int otherWeight, bool otherItalic,
                  bool otherUnderline);

    // Owner drawing of one tab; false when nothing was drawn.
    bool DrawItem(int index, QPainter& p, QRect rect);

    // Until attached to its sheet the strip draws itself the ordinary way.
    void SetOwnerDraw(bool on);
    bool IsOwnerDraw() const { return m_bOwnerDraw; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_crSelected{0, 0, 255};
    QColor m_crOther{50, 50, 50};
    std::optional<QFont> m_fontSelected;
    std::optional<QFont> m_fontOther;
    bool m_bOwnerDraw = false;
};

} // namespace uikit
