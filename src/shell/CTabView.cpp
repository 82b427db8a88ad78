/*
 * Fills a headerless tree with one expanded root, seven identical children and a last child, and
 * makes every label editable.
 */
#include "shell/CTabView.h"

namespace shell {

CTabView::CTabView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setMouseTracking(true);
    auto* root = new QTreeWidgetItem(this, {QStringLiteral("Tree item 1")});
    for (int i = 0; i < 7; ++i) new QTreeWidgetItem(root, {QStringLiteral("Tree item 2")});
    new QTreeWidgetItem(root, {QStringLiteral("Tree item 3")});
    // MatchRecursive makes the wildcard reach the children, not only the top-level root.
    for (QTreeWidgetItem* item : findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    root->setExpanded(true);
}

} // namespace shell
