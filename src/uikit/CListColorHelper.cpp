/*
 * Sets one text colour and one background colour across every palette group of a view and its
 * viewport, and reads back the active-group colours.
 */
#include "uikit/CListColorHelper.h"

#include <QAbstractItemView>

void CListColorHelper::SetListColors(QAbstractItemView* view, const QColor& text, const QColor& back) {
    if (!view) return;
    QPalette pal = view->palette();
    // All three groups are set so the colours hold while the window is inactive or the view is
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, back);
        pal.setColor(group, QPalette::AlternateBase, back);
        pal.setColor(group, QPalette::Window, back);
        pal.setColor(group, QPalette::Text, text);
    }
    view->setPalette(pal);
    view->viewport()->setPalette(pal);
    view->viewport()->setAutoFillBackground(true);
    view->viewport()->update();
}

QColor CListColorHelper::TextColor(const QAbstractItemView* view) {
    // A null view gives an invalid QColor.
    return view ? view->palette().color(QPalette::Active, QPalette::Text) : QColor();
}

QColor CListColorHelper::BackColor(const QAbstractItemView* view) {
    return view ? view->palette().color(QPalette::Active, QPalette::Base) : QColor();
}
