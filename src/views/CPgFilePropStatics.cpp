/*
 * Shows the Statics page: two plain-text values and a two-column list of the five counts in
 * m_lCounts. FillCounts rebuilds the list from the array and then resizes the columns. It runs at
 * dialog init, on each activation and after each load, so changes the caller makes to m_lCounts
 * appear without further calls.
 */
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
        value->setTextFormat(Qt::PlainText);   // written by whoever wrote the file
        SetCtrlId(value, r.id);
        value->setGeometry(118, r.y, 268, 20);
    }
    m_list = new CFlatListCtrl(this);
    SetCtrlId(m_list, IDC_COUNTS);
    m_list->setGeometry(14, 74, 372, 150);
}

bool CPgFilePropStatics::OnInitDialog() {
    m_list->SetExtendedStyle(CFlatListCtrl::LVS_EX_GRIDLINES | CFlatListCtrl::LVS_EX_FULLROWSELECT |
                             CFlatListCtrl::LVS_EX_FLATSB);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->SetHeaderOwnerDraw();
    FillCounts();
    return CKVPropteryPage::OnInitDialog();
}

bool CPgFilePropStatics::OnSetActive() {
    FillCounts();
    return CKVPropteryPage::OnSetActive();
}

void CPgFilePropStatics::SizeColumns() {
    // The list's own width: its viewport is sized only once the page shows.
    const int width = m_list->width() - 2 * m_list->frameWidth();
    const QAbstractItemView* view = m_list;
    // Example: a usable width of 370 gives Item max(123, hints) and Value max(247, hints). When
    // the texts are wider than that, the two columns together may exceed the list.
    const int item = qMax(width / 3, qMax(view->sizeHintForColumn(0), m_list->header()->sectionSizeHint(0)));
    const int value = qMax(width - item, qMax(view->sizeHintForColumn(1), m_list->header()->sectionSizeHint(1)));
    m_list->setColumnWidth(0, item);
    m_list->setColumnWidth(1, value);
}

void CPgFilePropStatics::FillCounts() {
    // Clearing first keeps repeated calls from adding the five rows a second time.
    m_list->clear();
    const char* const names[5] = {"Folder count", "URL count", "Valid URL", "Updated URL", "Duplicated URL"};
    // The names follow the order of m_lCounts: index 0 is the folder count and index 4 the
    // duplicated bookmarks.
    for (int i = 0; i < 5; ++i)
        new QTreeWidgetItem(m_list, {QString::fromLatin1(names[i]), QString::number(m_lCounts[i])});
    SizeColumns();
}

void CPgFilePropStatics::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_MODIFIER, m_strLastModifier);
    pDX->Text(IDC_MODIFY_TIMES, m_strModifyTimes);
    if (!pDX->m_bSaveAndValidate) FillCounts();
}
