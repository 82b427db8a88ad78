/*
 * Builds a fixed-size dialog that lists the sub-key names under the browser's MenuExt key in the
 * current user's hive. Beside the list are Refresh and Delete buttons and an Exit button; an Ok
 * button is made but kept hidden. OnInitDialog fills the list through OnRefresh, which enumerates
 * the keys into m_names and copies them into the list widget, so both hold the same names in the
 * same order. OnDelete relies on that order: the list's current row indexes m_names to find the
 * key to delete.
 */
#include "shell/CIEPopupMenuDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

using uikit::CSkinBitmaps;

namespace {
constexpr int kWidth = 380, kHeight = 300;
constexpr int kButtonW = 84, kButtonH = 26;
} // namespace

CIEPopupMenuDlg::CIEPopupMenuDlg(QWidget* parent)
    : CSkinDialog(IDD, parent), m_wndList(new QListWidget(this)), m_registry(platform::HKEY_CURRENT_USER) {
    setFixedSize(kWidth, kHeight);
    // The list takes the width left after the margins, one button column and a 30-pixel gap; x
    // then puts the buttons 10 pixels to the right of the list's edge.
    const int listW = kWidth - kLeft - kRight - kButtonW - 30;
    uikit::SetCtrlId(m_wndList, IDC_ENTRIES);
    m_wndList->setGeometry(kLeft + 10, kTop + 10, listW, kHeight - kTop - kBottom - 20);
    const int x = kLeft + 20 + listW;
    auto button = [this, x](int id, const QString& text, const QIcon& icon, int y) {
        auto* b = new QPushButton(text, this);
        uikit::SetCtrlId(b, id);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setGeometry(x, y, kButtonW, kButtonH);
        return b;
    };
    QStyle* s = QApplication::style();
    m_btnRefresh = button(IDC_REFRESH, QStringLiteral("&Refresh"), s->standardIcon(QStyle::SP_BrowserReload),
                          kTop + 10);
    m_btnDelete = button(IDC_DELETE, QStringLiteral("&Delete"), s->standardIcon(QStyle::SP_TrashIcon),
                         kTop + 20 + kButtonH);
    // Exit and Ok carry the platform's cancel and OK ids and sit at the bottom, with Ok one button
    // height plus 10 pixels above Exit.
    m_btnExit = button(platform::IDCANCEL, QStringLiteral("E&xit"), QIcon(CSkinBitmaps::Load(CSkinBitmaps::IDB_CANCEL)),
                       kHeight - kBottom - kButtonH - 10);
    m_btnOk = button(platform::IDOK, QStringLiteral("&Ok"), QIcon(CSkinBitmaps::Load(CSkinBitmaps::IDB_OK)),
                     kHeight - kBottom - 2 * kButtonH - 20);
    m_btnOk->hide();
    connect(m_btnRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CIEPopupMenuDlg::~CIEPopupMenuDlg() = default;

int CIEPopupMenuDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("IE popup menu"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CIEPopupMenuDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    OnRefresh();
    return true;
}

void CIEPopupMenuDlg::OnRefresh() {
    // Both lists are cleared first, so a refresh replaces the entries rather than appending to
    // them; names come in whatever order EnumKeys yields.
    m_names.clear();
    m_registry.EnumKeys(QString::fromLatin1(kMenuExtKey), m_names);
    m_wndList->clear();
    m_wndList->addItems(m_names);
}

void CIEPopupMenuDlg::OnDelete() {
    const int row = m_wndList->currentRow();
    // A delete needs a current row that is also selected and within m_names; with no selection,
    // nothing is deleted.
    if (row < 0 || row >= m_names.size() || !m_wndList->currentItem() || !m_wndList->currentItem()->isSelected())
        return;
    // An entry whose key stays (it has keys below it, or the hive cannot be
    // written) stays in the list.
    if (!m_registry.DeleteKey(QString::fromLatin1(kMenuExtKey), m_names.at(row))) {
        platform::TxMessageBox(QStringLiteral("The entry \"%1\" could not be deleted.").arg(m_names.at(row)),
                               QStringLiteral("warning"), platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    // The item and the name are removed at the same row, so the list and m_names stay aligned for
    // the next delete.
    delete m_wndList->takeItem(row);
    m_names.removeAt(row);
}
