#include "uikit/CNotifyListBox.h"

#include "uikit/ControlIds.h"

#include <QMouseEvent>

CNotifyListBox::CNotifyListBox(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemSelectionChanged, this, &CNotifyListBox::OnSelectionChanged);
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int i = first; i <= last; ++i) Post(NotifyChanged);
    });
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        for (int i = 0; i < count(); ++i) Post(NotifyChanged);
    });
}

// The list widget's model clears itself (a reset) while the widget is being
// destroyed; by then this object is gone, so its handlers must be too.
CNotifyListBox::~CNotifyListBox() {
    disconnect(model(), nullptr, this, nullptr);
    disconnect(this, &QListWidget::itemSelectionChanged, this, nullptr);
}

void CNotifyListBox::Post(int code) {
    if (!parentWidget()) return;
    QMetaObject::invokeMethod(this, [this, code] { emit Notify(uikit::CtrlId(this), code); }, Qt::QueuedConnection);
}

void CNotifyListBox::OnSelectionChanged() {
    // Like the list box's own selection notice: only changes the user made.
    if (m_userInput > 0) Post(NotifyChanged);
}

void CNotifyListBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        Post(NotifyButtonDown);
        Post(NotifyChanged);
    }
    ++m_userInput;
    QListWidget::mousePressEvent(e);
    --m_userInput;
}

// Dragging with the button down moves the selection too.
void CNotifyListBox::mouseMoveEvent(QMouseEvent* e) {
    ++m_userInput;
    QListWidget::mouseMoveEvent(e);
    --m_userInput;
}

void CNotifyListBox::mouseReleaseEvent(QMouseEvent* e) {
    ++m_userInput;
    QListWidget::mouseReleaseEvent(e);
    --m_userInput;
}

void CNotifyListBox::keyPressEvent(QKeyEvent* e) {
    ++m_userInput;
    QListWidget::keyPressEvent(e);
    --m_userInput;
}
