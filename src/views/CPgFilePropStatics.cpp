#include "views/CPgFilePropStatics.h"

#include "uikit/CFlatListCtrl.h"
#include "uikit/ControlIds.h"

#include <QHeaderView>
#include <QLabel>

using uikit::SetCtrlId;

CPgFilePropStatics::CPgFilePropStatics() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Statics"));
    resize(400, 300);
    const struct {
        const char* label;
        int id;
        int y;
    } rows[] = {{"Last modifier:", IDC_MODIFIER, 14}, {"Modify times:", IDC_MODIFY_TIMES, 42}};
    for (const auto& r : rows) {
        (new QLabel(QString::fromLatin1(r.label), this))->setGeometry(14, r.y, 100, 20);
        auto* value = new QLabel(this);
        SetCtrlId(value, r.id);
        value->setGeometry(118, r.y, 268, 20);
    }
    m_list = new CFlatListCtrl(this);
    SetCtrlId(m_list, IDC_COUNTS);
    m_list->setGeometry(14, 74, 372, 150);
}

bool CPgFilePropStatics::OnInitDialog() {
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int width = m_list->viewport()->width() > 0 ? m_list->viewport()->width() : m_list->width();
    m_list->setColumnWidth(0, width / 3);
    m_list->setColumnWidth(1, width * 2 / 3 + 2);
    m_list->SetHeaderOwnerDraw();
    return CKVPropteryPage::OnInitDialog();
}

bool CPgFilePropStatics::OnSetActive() {
    FillCounts();
    return CKVPropteryPage::OnSetActive();
}

void CPgFilePropStatics::FillCounts() {
    m_list->clear();
    const char* const names[5] = {"Folder count", "URL count", "Valid URL", "Updated URL", "Duplicated URL"};
    for (int i = 0; i < 5; ++i)
        new QTreeWidgetItem(m_list, {QString::fromLatin1(names[i]), QString::number(m_lCounts[i])});
}

void CPgFilePropStatics::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_MODIFIER, m_strLastModifier);
    pDX->Text(IDC_MODIFY_TIMES, m_strModifyTimes);
    if (!pDX->m_bSaveAndValidate) FillCounts();
}
