#pragma once
// An item delegate that draws an item's text from a line laid out once and
// kept, instead of measuring and shaping it anew on every paint. The rest of
// the item (background, selection, icon, check, focus frame) is drawn by the
// style as before, and the pixels are the same; items the kept lines cannot
// stand in for (wrapped or multi-line text, the edited item, styles not known
// to draw item text this way) are drawn wholly by the style.
#include <QCache>
#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

class QStyle;

namespace uikit {

class CCachedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CCachedTextDelegate(QObject* parent = nullptr);
    ~CCachedTextDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    struct LineKey {
        QString text;
        QFont font;
        int width = 0;
        int height = 0;
        int alignment = 0;
        int elide = 0;
        bool operator==(const LineKey& o) const {
            return width == o.width && height == o.height && alignment == o.alignment && elide == o.elide &&
                   text == o.text && font == o.font;
        }
    };
    struct KeptLine;

private:
    // Whether the item of this option is drawn from a kept line.
    static bool DrawsTextFromCache(const QStyle* style, const QStyleOptionViewItem& opt);
    // Draws the text (and the focus frame) of an item whose other parts the
    // style has drawn from the bare option, which has no text.
    void drawKeptText(QPainter* painter, const QStyle* style, const QStyleOptionViewItem& opt,
                      const QStyleOptionViewItem& bare) const;

    mutable QCache<LineKey, KeptLine> m_lines;
};

size_t qHash(const CCachedTextDelegate::LineKey& key, size_t seed = 0);

} // namespace uikit
