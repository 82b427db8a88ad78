/*
 * Builds a pane of a 19-pixel caption label, a close-style tool button and a header-less tree with
 * one root and five children, all placed directly on the scroll area's viewport. resizeEvent lays
 * them out by hand: the caption across the top, the button near its right end and the tree filling
 * the rest.
 */
#include "shell/CItemTreeView.h"

#include "uikit/ControlIds.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace shell {

CItemTreeView::CItemTreeView(QWidget* parent) : QScrollArea(parent) {
    m_caption = new QLabel(QStringLiteral("Folder List"), viewport());
    m_caption->setFixedHeight(19);
    m_button = new QToolButton(viewport());
    uikit::SetCtrlId(m_button, IDC_BUTTON);
    m_button->setAutoRaise(true);
    m_button->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_tree = new QTreeWidget(viewport());
    uikit::SetCtrlId(m_tree, IDC_TREE);
    m_tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(m_tree, {QStringLiteral("Item 1")});
    for (int i = 2; i <= 6; ++i) new QTreeWidgetItem(root, {QStringLiteral("Item %1").arg(i)});
    root->setExpanded(true);
}

void CItemTreeView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    const int w = viewport()->width(), h = viewport()->height();
    m_caption->setGeometry(0, 0, w, 19);
    m_button->setGeometry(w - 18, 2, 16, 15);
    // qMax keeps the tree's height at zero when the viewport is shorter than the caption.
    m_tree->setGeometry(0, 19, w, qMax(0, h - 19));
}

} // namespace shell
