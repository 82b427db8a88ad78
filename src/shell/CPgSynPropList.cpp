/*
 * Builds the list page of the synchronisation sheet. The constructor lays out the list, five
 * buttons and a three-box filter group at fixed positions and tags each control with its id.
 * OnInitDialog gives the list its five columns, and DoDataExchange moves the filter boxes' states
 * to and from the three filter members by those ids. Only Add and Synchronize selected are
 * connected; Add opens the details dialog modally.
 */
#include "shell/CPgSynPropList.h"

#include "shell/CSynDetailDlg.h"
#include "uikit/CFlatListCtrl.h"
#include "uikit/CSkinDialog.h"
#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>

CPgSynPropList::CPgSynPropList() : CKVPropteryPage(IDD), m_wndList(new CFlatListCtrl(this)) {
    SetCaption(QStringLiteral("Synchronization list"));
    resize(520, 250);
    uikit::SetCtrlId(m_wndList, IDC_LIST);
    // The list is 344 wide (444 - 100), so it ends at x 354, ten pixels left of the button column
    // at x 364.
    m_wndList->setGeometry(10, 10, 444 - 100, 180);
    // Each button gets its id and sits in the right-hand column at x 364, 146 wide, ending at 510
    // inside the 520-wide page. It takes the skin dialog's face colour as its button colour.
    auto button = [this](int id, const QString& text, int y) {
        auto* b = new QPushButton(text, this);
        uikit::SetCtrlId(b, id);
        b->setGeometry(364, y, 146, 26);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, uikit::CSkinDialog::FaceColor());
        b->setPalette(pal);
        return b;
    };
    m_btnAdd = button(IDC_ADD, QStringLiteral("&Add..."), 10);
    m_btnModify = button(IDC_MODIFY, QStringLiteral("&Modify..."), 42);
    m_btnDelete = button(IDC_DELETE, QStringLiteral("&Delete"), 74);
    m_btnSynSelected = button(IDC_SYN_SELECTED, QStringLiteral("Synchronize &selected"), 122);
    m_btnSynAll = button(IDC_SYN_ALL, QStringLiteral("Synchronize a&ll"), 154);

    auto* group = new QGroupBox(QStringLiteral("List filter"), this);
    uikit::SetCtrlId(group, IDC_FILTER_GROUP);
    group->setGeometry(10, 196, 344, 46);
    const struct {
        int id;
        const char* text;
        int x;
    } filters[] = {{IDC_FILTER_IE, "&IE list", 22}, {IDC_FILTER_NC, "&NC list", 130}, {IDC_FILTER_OA, "&OA list", 238}};
    // The three filter boxes share row 214 inside the group (y 196 to 242), 108 pixels apart;
    // DoDataExchange finds them by these ids.
    for (const auto& f : filters) {
        auto* c = new QCheckBox(QString::fromLatin1(f.text), this);
        uikit::SetCtrlId(c, f.id);
        c->setGeometry(f.x, 214, 100, 22);
    }
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_btnSynSelected, &QPushButton::clicked, this, [this] { OnSynSelected(); });
}

bool CPgSynPropList::OnInitDialog() {
    const struct {
        const char* title;
        int width;
    } columns[] = {{"Browser", 80}, {"Directory", 140}, {"Folder", 140}, {"Import", 40}, {"Export", 40}};
    QStringList titles;
    for (const auto& c : columns) titles << QString::fromLatin1(c.title);
    m_wndList->setColumnCount(int(titles.size()));
    m_wndList->setHeaderLabels(titles);
    // Widths are taken from the same table by index, so titles and widths must stay in step.
    for (int i = 0; i < int(titles.size()); ++i) {
        m_wndList->header()->resizeSection(i, columns[i].width);
        m_wndList->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_wndList->SetHeaderOwnerDraw();
    return CKVPropteryPage::OnInitDialog();
}

void CPgSynPropList::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Check(IDC_FILTER_IE, m_bFilterIE);
    pDX->Check(IDC_FILTER_NC, m_bFilterNC);
    pDX->Check(IDC_FILTER_OA, m_bFilterOA);
}

void CPgSynPropList::OnAdd() {
    CSynDetailDlg dlg(window());
    dlg.DoModal();
}
