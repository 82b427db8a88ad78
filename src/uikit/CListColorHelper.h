#pragma once
// Text and background colours of a list view, for the bookmark list's
// SetListColors: the items, the empty area and the viewport all follow.

#include <QColor>

class QAbstractItemView;

class CListColorHelper {
public:
    static void SetListColors(QAbstractItemView* view, const QColor& text, const QColor& back);
    static QColor TextColor(const QAbstractItemView* view);
    static QColor BackColor(const QAbstractItemView* view);
};
