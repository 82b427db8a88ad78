#include "support/ClippedTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace tavlex_test {

QStringList ClippedTexts(const QWidget* window) {
    QStringList found;
    const auto note = [&found](const QWidget* w, const QString& text, int needs) {
        if (w->width() < needs)
            found << QStringLiteral("%1 \"%2\" (needs %3, has %4)")
                         .arg(QString::fromLatin1(w->metaObject()->className()), text)
                         .arg(needs)
                         .arg(w->width());
    };
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->wordWrap() || l->text().isEmpty() || l->text().contains(QLatin1Char('\n')))
            continue;
        if (Qt::mightBeRichText(l->text())) continue;
        note(l, l->text(), l->minimumSizeHint().width());
        // A label left of its field needs a gap before it, or it reads as part of the field.
        const QWidget* buddy = l->buddy();
        if (buddy && buddy->parentWidget() == l->parentWidget() && buddy->x() > l->x() &&
            buddy->geometry().top() <= l->geometry().bottom() && l->geometry().top() <= buddy->geometry().bottom()) {
            const int ends = l->x() + l->minimumSizeHint().width();
            if (ends + 4 > buddy->x())
                found << QStringLiteral("QLabel \"%1\" touches its field (ends at %2, field at %3)")
                             .arg(l->text())
                             .arg(ends)
                             .arg(buddy->x());
        }
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        // A push button's size hint has the style's minimum width in it; what
        // must fit is its text and icon.
        int needs = b->sizeHint().width();
        if (qobject_cast<const QPushButton*>(b)) {
            QString shown = b->text();
            shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            needs = b->fontMetrics().horizontalAdvance(shown) + 8;
            if (!b->icon().isNull()) needs += b->iconSize().width() + 4;
        }
        note(b, b->text(), needs);
    }
    return found;
}

} // namespace tavlex_test
