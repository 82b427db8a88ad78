#include "uikit/CCachedTextDelegate.h"

#include "uikit/PlainStyles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

namespace uikit {

struct CCachedTextDelegate::KeptLine {
    std::unique_ptr<QTextLayout> layout;
    qreal dy = 0;   // from the top of the text rectangle to the line's top
};

size_t qHash(const CCachedTextDelegate::LineKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.width, key.height, key.alignment, key.elide);
}

namespace {
// Several screenfuls of cells, counted in bytes: a line costs what its layout
// keeps (about a kilobyte, and its shaped glyphs, some 30 bytes for each
// character laid out) and its key's text, which may outlive the item's.
constexpr int kKeptCost = 1 << 21;
constexpr int kLineCost = 1024;
constexpr int kGlyphCost = 30;

bool OneLineText(const QString& text) {
    for (const QChar c : text)
        if (c == QChar::LineSeparator || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x9c) ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}
} // namespace

CCachedTextDelegate::CCachedTextDelegate(QObject* parent) : QStyledItemDelegate(parent) { m_lines.setMaxCost(kKeptCost); }

CCachedTextDelegate::~CCachedTextDelegate() = default;

bool CCachedTextDelegate::DrawsTextFromCache(const QStyle* style, const QStyleOptionViewItem& opt) {
    // The text rectangle of an item drawn with its decoration selected does
    // not depend on the text, so the style can draw the rest without it.
    return !opt.text.isEmpty() && (opt.features & QStyleOptionViewItem::HasDisplay) &&
           !(opt.features & QStyleOptionViewItem::WrapText) && opt.showDecorationSelected &&
           !(opt.state & QStyle::State_Editing) && opt.direction == Qt::LeftToRight &&
           IsPlainStyle(style) && OneLineText(opt.text);
}

void CCachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!DrawsTextFromCache(style, opt)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;   // nor is an empty text laid out
    bare.state &= ~QStyle::State_HasFocus;                 // the focus frame goes over the text
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    drawKeptText(painter, style, opt, bare);
}

void CCachedTextDelegate::drawKeptText(QPainter* painter, const QStyle* style, const QStyleOptionViewItem& opt,
                                       const QStyleOptionViewItem& bare) const {
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, opt.widget).adjusted(margin, 0, -margin, 0);
    const Qt::Alignment alignment = QStyle::visualAlignment(opt.direction, opt.displayAlignment);

    LineKey key{opt.text, opt.font, textRect.width(), textRect.height(), int(opt.displayAlignment),
                int(opt.textElideMode)};
    KeptLine* line = m_lines.object(key);
    if (!line) {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(alignment);
        auto layOut = [&](const QString& text) {
            auto layout = std::make_unique<QTextLayout>(text, opt.font);
            layout->setTextOption(textOption);
            layout->setCacheEnabled(true);   // keeps the shaped glyphs after the layout
            layout->beginLayout();
            QTextLine l = layout->createLine();
            if (l.isValid()) {
                l.setLineWidth(textRect.width());
                l.setPosition(QPointF(0, 0));
            }
            layout->endLayout();
            return layout;
        };
        // Elided when the whole line is wider than the rectangle; the line is
        // set in the rectangle as the style sets it (vertical alignment only:
        // the line's own alignment places it across).
        std::unique_ptr<QTextLayout> whole = layOut(opt.text);
        const qreal natural = whole->lineCount() ? whole->lineAt(0).naturalTextWidth() : 0;
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 whole->boundingRect().size().toSize(), textRect);
        auto kept = std::make_unique<KeptLine>();
        kept->dy = placed.top() - textRect.top();
        if (natural > textRect.width())
            kept->layout = layOut(QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, textRect.width()));
        else
            kept->layout = std::move(whole);
        line = kept.get();
        const qsizetype laidOut = line->layout->text().size();
        const int cost = int(std::min<qsizetype>(kLineCost + laidOut * kGlyphCost + opt.text.size() * 2, kKeptCost));
        if (!m_lines.insert(key, kept.release(), cost)) return;
        line = m_lines.object(key);
        if (!line) return;
    }

    QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active)) cg = QPalette::Inactive;
    painter->save();
    painter->setClipRect(opt.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter->setPen(opt.palette.color(cg, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                : QPalette::Text));
    line->layout->draw(painter, QPointF(textRect.x(), textRect.y() + line->dy));
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &bare, opt.widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup fg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(fg, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
    painter->restore();
}

} // namespace uikit
