#include "views/CTabClassView.h"

#include <QMouseEvent>
#include <QPointer>

namespace {
QPointer<CTabClassView> g_folderTree;
} // namespace

CTabClassView::CTabClassView(QWidget* parent) : CKVDBTreeView(QStringLiteral("Tavlex"), parent), m_fileOps(*this) {}

CTabClassView::~CTabClassView() {
    if (g_folderTree == this) g_folderTree = nullptr;
}

void CTabClassView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_fileOps.UpdateLabelEditing();
    CKVDBTreeView::mousePressEvent(event);
}

CTabClassView* GetFolderTreeView() { return g_folderTree.data(); }
void SetFolderTreeView(CTabClassView* view) { g_folderTree = view; }

CQDDBConnect* GetCurrentConnection() { return g_folderTree ? g_folderTree->GetConnection() : nullptr; }
