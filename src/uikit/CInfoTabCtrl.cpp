#include "uikit/CInfoTabCtrl.h"

#include <QChildEvent>
#include <QLabel>

CInfoTabCtrl::CInfoTabCtrl(QWidget* parent) : QTabWidget(parent) {
    setDocumentMode(true);
}

void CInfoTabCtrl::Whiten(QWidget* w) {
    if (!qobject_cast<QLabel*>(w)) return;
    // A label on a page that paints its own background (a form on the tab) takes the page's colour.
    for (QWidget* up = w->parentWidget(); up && up != this; up = up->parentWidget())
        if (up->autoFillBackground()) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, StaticBackColor());
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Labels anywhere under the tab control, including ones added later.
void CInfoTabCtrl::WhitenTree(QWidget* root) {
    if (!root) return;
    root->removeEventFilter(this);
    root->installEventFilter(this);
    Whiten(root);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
        Whiten(child);
    }
}

void CInfoTabCtrl::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    WhitenTree(widget(index));
}

bool CInfoTabCtrl::event(QEvent* e) {
    if (e->type() == QEvent::ChildPolished)
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) WhitenTree(w);
    return QTabWidget::event(e);
}

bool CInfoTabCtrl::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ChildPolished)
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) WhitenTree(w);
    return QTabWidget::eventFilter(watched, e);
}
