/*
 * Lets the user pick a destination folder of the current file from a tree. The constructor lays
 * out a path label, the folder tree and OK/Cancel, and keeps m_strFolderPath and the label in step
 * with the tree's current item. OnInitDialog builds a root item with folder id 0, loads the
 * tx_type folders under it, then selects the folder given to SetFolderId. OnOK checks the choice
 * against the exclusion and root rules, and only then stores its id and path and closes with IDOK.
 */
#include "views/CSelectFolderDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "views/CFolderTreeCtrl.h"
#include "views/CTabClassView.h"
#include "uikit/DialogButtons.h"
#include "util/TextUtil.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

using uikit::CSkinBitmaps;

namespace {
constexpr int kSelectFolderWidth = 320, kSelectFolderHeight = 400;
constexpr int kSelectFolderButtonW = 84, kSelectFolderButtonH = 26;
} // namespace

CSelectFolderDlg::CSelectFolderDlg(CQDDBConnect* connection, QWidget* parent)
    : CSkinDialog(IDD, parent), m_wndPath(new QLabel(this)), m_wndFolderTree(new CFolderTreeCtrl(connection, this)) {
    setFixedSize(kSelectFolderWidth, kSelectFolderHeight);
    m_wndPath->setTextFormat(Qt::PlainText);   // folder names, never markup
    uikit::SetCtrlId(m_wndPath, IDC_FOLDER_PATH);
    m_wndPath->setGeometry(kLeft + 10, kTop + 6, kSelectFolderWidth - kLeft - kRight - 20, 20);
    uikit::SetCtrlId(m_wndFolderTree, IDC_FOLDER_TREE);
    m_wndFolderTree->setFrameShape(QFrame::StyledPanel);
    const int treeTop = kTop + 30;
    const int buttonY = kSelectFolderHeight - kBottom - kSelectFolderButtonH - 10;
    // The tree's height runs from treeTop to 10 px above the button row at buttonY, so it grows or
    // shrinks with the skin's top and bottom margins.
    m_wndFolderTree->setGeometry(kLeft + 10, treeTop, kSelectFolderWidth - kLeft - kRight - 20, buttonY - 10 - treeTop);

    const uikit::OkCancelButtons buttons = uikit::AddOkCancelButtons(this, kSelectFolderWidth - kRight, buttonY, kSelectFolderButtonW, kSelectFolderButtonH, false);
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    // Any change of the current item rewrites the stored path and the label, so both follow the
    // tree before OK is pressed.
    connect(m_wndFolderTree, &QTreeWidget::currentItemChanged, this, [this] {
        m_strFolderPath = m_wndFolderTree->GetItemPath();
        m_wndPath->setText(ShownText(m_strFolderPath));
    });
}

CSelectFolderDlg::~CSelectFolderDlg() = default;

int CSelectFolderDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("Select folder"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

bool CSelectFolderDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    // With no folder tree view registered, the root keeps an empty title.
    if (CTabClassView* tree = GetFolderTreeView()) m_strRootTitle = tree->GetCurrentFileTitle();
    QStyle* s = QApplication::style();
    QIcon rootIcon;
    rootIcon.addPixmap(s->standardIcon(QStyle::SP_DriveHDIcon).pixmap(16, 16), QIcon::Normal);
    rootIcon.addPixmap(s->standardIcon(QStyle::SP_DialogOpenButton).pixmap(16, 16), QIcon::Selected);
    m_hRootItem = new QTreeWidgetItem(QStringList{m_strRootTitle});
    m_hRootItem->setIcon(0, rootIcon);
    // The root carries folder id 0, the same id OnOK stores for the file level.
    CFolderTreeCtrl::SetItemFolderId(m_hRootItem, 0);
    m_wndFolderTree->SetLeaveOutBelow(m_bLeaveOutBelowExcluded ? m_lExcludeFolderId : -1);
    // Folders come from tx_type rows, linked by parent_id and named by type_name, starting at
    // parent 0 under the root item.
    m_wndFolderTree->LoadFolders(QStringLiteral("tx_type"), QStringLiteral("type_id"), QStringLiteral("parent_id"),
                                 QStringLiteral("type_name"), 0, m_hRootItem);
    // Filled first and shown whole: the view takes in one insertion, not one per parent folder.
    m_wndFolderTree->addTopLevelItem(m_hRootItem);
    m_hRootItem->setExpanded(true);
    m_wndFolderTree->SelectFolder(m_lFolderId);
    m_wndFolderTree->setFocus();
    return true;
}

void CSelectFolderDlg::OnOK() {
    QTreeWidgetItem* item = m_wndFolderTree->currentItem();
    const QString caption = QStringLiteral("warning");
    const unsigned style = platform::MB_OK | platform::MB_ICONINFORMATION;
    // With no current item, the warning is shown, the root becomes current, and the dialog stays
    // open for another press.
    if (!item) {
        platform::TxMessageBox(QStringLiteral("Please select a folder!"), caption, style, this);
        m_wndFolderTree->setCurrentItem(m_hRootItem);
        return;
    }
    const long id = CFolderTreeCtrl::ItemFolderId(item);
    // This is tested before the root case, so an exclusion of id 0 refuses the root with this
    // message even when m_bRefuseRoot is off.
    if (id == m_lExcludeFolderId) {
        platform::TxMessageBox(QStringLiteral("The destination folder can not be self, please select other folder!"),
                               caption, style, this);
        return;
    }
    if (item == m_hRootItem) {
        if (m_bRefuseRoot) {
            platform::TxMessageBox(
                QStringLiteral("The destination folder can no be root folder, please select other folder!"), caption,
                style, this);
            return;
        }
        m_lFolderId = 0;
    } else {
        m_lFolderId = id;
    }
    // m_lFolderId changes only on an accepted choice, so after Cancel or a refusal GetFolderId
    // still returns the id given to SetFolderId, while the path has followed the tree.
    m_strFolderPath = m_wndFolderTree->GetItemPath();
    EndDialog(platform::IDOK);
}
