#pragma once
// A style that records the texts item views hand it to draw, for tests
// that check what a view lays out (not what its model holds).

#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QStringList>

namespace tavlex_test {

class PaintedTexts : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) texts << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // The longest text drawn; empty when none.
    QString Longest() const {
        QString longest;
        for (const QString& t : texts)
            if (t.size() > longest.size()) longest = t;
        return longest;
    }

    mutable QStringList texts;
};

} // namespace tavlex_test
