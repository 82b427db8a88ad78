#pragma once
// Places the controls of a property page from dialog-unit rectangles, each
// control with its id, as the page templates lay them out.

#include "uikit/CDlgUnits.h"
#include "uikit/ControlIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace proppage {

template <class T>
T* Place(T* w, int id, int x, int y, int cx, int cy) {
    if (id) uikit::SetCtrlId(w, id);
    w->setGeometry(uikit::CDlgUnits::Rect(x, y, cx, cy));
    return w;
}

inline QLabel* Label(QWidget* page, const QString& text, int x, int y, int cx, int cy = 8, QWidget* buddy = nullptr) {
    auto* l = Place(new QLabel(text, page), 0, x, y, cx, cy);
    if (buddy) l->setBuddy(buddy);
    return l;
}

inline QLineEdit* Edit(QWidget* page, int id, int x, int y, int cx, int cy = 12) {
    return Place(new QLineEdit(page), id, x, y, cx, cy);
}

inline QPushButton* Button(QWidget* page, int id, const QString& text, int x, int y, int cx, int cy = 14) {
    auto* b = Place(new QPushButton(text, page), id, x, y, cx, cy);
    b->setAutoDefault(false);
    return b;
}

// A toolkit button: an icon on the grey face.
inline QPushButton* IconButton(QWidget* page, int id, QStyle::StandardPixmap icon, int x, int y, int cx = 14,
                               int cy = 14) {
    auto* b = Button(page, id, QString(), x, y, cx, cy);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setIconSize(QSize(16, 16));
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, QColor(207, 207, 207));
    b->setPalette(pal);
    return b;
}

inline QCheckBox* Check(QWidget* page, int id, const QString& text, int x, int y, int cx, int cy = 10) {
    return Place(new QCheckBox(text, page), id, x, y, cx, cy);
}

inline QFrame* Line(QWidget* page, int x, int y, int cx) {
    auto* f = Place(new QFrame(page), 0, x, y, cx, 1);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A sorted list box: items in order without regard to case.
inline void AddSortedItem(QListWidget* list, const QString& text) {
    int at = 0;
    while (at < list->count() && list->item(at)->text().compare(text, Qt::CaseInsensitive) <= 0) ++at;
    list->insertItem(at, text);
}

inline void SortItems(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list->clear();
    list->addItems(texts);
}

inline bool HasItemNoCase(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Typing stops at limit characters; a longer text put in by the program is
// kept whole (and refused when the page's values are taken). *allowed holds
// the length the text may have: the page sets it to the length it puts in,
// and it shrinks with the text down to the limit.
inline void LimitTyping(QPlainTextEdit* edit, int limit, int* allowed) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit, allowed] {
        const int max = std::max(limit, *allowed);
        QList<uint> chars = edit->toPlainText().toUcs4();
        if (int(chars.size()) > max) {
            chars.resize(max);
            const QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
            const QSignalBlocker quiet(edit);
            edit->setPlainText(cut);
            QTextCursor c = edit->textCursor();
            c.movePosition(QTextCursor::End);
            edit->setTextCursor(c);
        }
        *allowed = std::max(limit, std::min(*allowed, int(chars.size())));
    });
}

} // namespace proppage
