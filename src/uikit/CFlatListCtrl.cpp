#include "uikit/CFlatListCtrl.h"

#include "uikit/CShownTextDelegate.h"
#include "uikit/CSortHeaderCtrl.h"

CFlatListCtrl::CFlatListCtrl(QWidget* parent) : QTreeWidget(parent) {
    m_listStyle |= kFlatHeaderStyle;
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new uikit::CShownTextDelegate(this));
    m_header = new CSortHeaderCtrl(this);
    setHeader(m_header);
    m_header->setStretchLastSection(false);
    m_header->setSectionsClickable(true);   // the tree view turns it off with its own sorting
}

void CFlatListCtrl::ModifyListStyle(unsigned remove, unsigned add) {
    m_listStyle &= ~remove;
    m_listStyle |= add;
}

void CFlatListCtrl::SetHeaderOwnerDraw() {
    m_listStyle |= kFlatHeaderStyle;
    m_header->SetOwnerDraw(true);
}
