/*
 * Builds the bookmark's edit page and runs its keyword list, level spin and folder picker. Plain
 * fields move through DoDataExchange into the public members. The keywords, folder id and level
 * live in their controls or in m_nLevel and are reached through the Set/Get methods. The keyword
 * edit, the list's notifications and selection changes all call UpdateButtons, which enables Add
 * when the edit has text and Remove when items are selected.
 */
#include "views/CPgUrlPropEdit.h"

#include "platform/MessageSeam.h"
#include "uikit/CNotifyListBox.h"
#include "util/DialogUtil.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTabClassView.h"
#include "views/PropPageBuilder.h"
#include "views/UrlPropRecord.h"

#include <QSignalBlocker>
#include <QSpinBox>

using namespace proppage;

CPgUrlPropEdit::CPgUrlPropEdit() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Edit"));
    setFixedSize(uikit::CDlgUnits::Size(284, 170));

    // The labels' column is as wide as "&Keywords:" with room to spare.
    auto* name = Edit(this, IDC_NAME, 56, 7, 221);
    Label(this, QStringLiteral("&Name:"), 7, 9, 46, 8, name);
    auto* address = Edit(this, IDC_ADDRESS, 56, 24, 221);
    Label(this, QStringLiteral("&URL:"), 7, 26, 46, 8, address);
    auto* folder = Edit(this, IDC_FOLDER, 56, 41, 202);
    // The folder text is changed only by OnChooseFolder, which also stores the matching id with
    // this control.
    folder->setReadOnly(true);
    Label(this, QStringLiteral("&Folder:"), 7, 43, 46, 8, folder);
    m_btnFolder = IconButton(this, IDC_CHOOSE_FOLDER, QStyle::SP_DirOpenIcon, 262, 40);
    m_btnFolder->setToolTip(QStringLiteral("Select folder"));

    Label(this, QStringLiteral("Level:"), 7, 60, 46, 8);
    m_wndSpin = Place(new QSpinBox(this), IDC_LEVEL_SPIN, 56, 58, 26, 12);
    m_wndSpin->setRange(0, 5);
    auto* stars = Place(new QLabel(this), IDC_LEVEL, 86, 58, 80, 12);
    stars->setStyleSheet(QStringLiteral("color: black;"));

    auto* notes = Edit(this, IDC_NOTES, 56, 75, 221);
    Label(this, QStringLiteral("&Note:"), 7, 77, 46, 8, notes);

    m_wndKeywords = Place(new CNotifyListBox(this), IDC_KEYWORDS, 56, 92, 94, 46);
    m_wndKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label(this, QStringLiteral("&Keywords:"), 7, 94, 46, 8, m_wndKeywords);
    m_btnAdd = Button(this, IDC_ADD, QStringLiteral("<<&Add"), 155, 92, 56);
    m_btnRemove = Button(this, IDC_REMOVE, QStringLiteral("&Remove>>"), 155, 109, 56);
    Edit(this, IDC_KEYWORD, 216, 92, 61);

    Check(this, IDC_UPDATE_TITLE, QStringLiteral("Update name from web page &title"), 7, 144, 200);
    Check(this, IDC_UPDATE_ADDRESS, QStringLiteral("Update URL if &redirected"), 7, 157, 200);

    connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAddKeyword(); });
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { OnRemoveKeywords(); });
    connect(m_btnFolder, &QPushButton::clicked, this, [this] { OnChooseFolder(); });
    connect(m_wndSpin, &QSpinBox::valueChanged, this, [this](int v) { OnLevelChanged(v); });
    connect(uikit::FindCtrlAs<QLineEdit>(this, IDC_KEYWORD), &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(m_wndKeywords, &CNotifyListBox::Notify, this, [this](int, int) { UpdateButtons(); });
    connect(m_wndKeywords, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

CPgUrlPropEdit::~CPgUrlPropEdit() = default;

bool CPgUrlPropEdit::OnInitDialog() {
    // Nothing is typed or selected when the page opens, so both keyword buttons start disabled;
    // the signals wired in the constructor enable them later.
    m_btnAdd->setEnabled(false);
    m_btnRemove->setEnabled(false);
    return CKVPropteryPage::OnInitDialog();
}

void CPgUrlPropEdit::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_NAME, m_strName);
    pDX->Text(IDC_ADDRESS, m_strAddress);
    pDX->Text(IDC_FOLDER, m_strFolderPath);
    pDX->Text(IDC_NOTES, m_strNotes);
    pDX->Text(IDC_LEVEL, m_strLevel);
    pDX->Text(IDC_KEYWORD, m_strKeyword);
    pDX->Check(IDC_UPDATE_TITLE, m_bUpdateTitle);
    pDX->Check(IDC_UPDATE_ADDRESS, m_bUpdateAddress);
}

void CPgUrlPropEdit::SetLevel(long level) {
    m_nLevel = UrlPropRecord::ClampLevel(level);
    // The level becomes that many U+2605 star characters, e.g. level 3 gives a three-character
    // string; the label shows it at the next UpdateData(false).
    m_strLevel = QString(int(m_nLevel), QChar(0x2605));
    // Without the blocker, setValue would emit valueChanged, call OnLevelChanged and re-enter
    // SetLevel.
    const QSignalBlocker quiet(m_wndSpin);
    m_wndSpin->setValue(int(m_nLevel));
}

void CPgUrlPropEdit::OnLevelChanged(int level) {
    // Reading the controls first saves what the user typed into the members, so writing them back
    // after SetLevel changes only the star label.
    UpdateData(true);
    SetLevel(level);
    UpdateData(false);
}

void CPgUrlPropEdit::SetFolderId(long id) { SetDlgItemUserData(this, IDC_FOLDER, id); }

long CPgUrlPropEdit::GetFolderId() const { return long(GetDlgItemUserData(this, IDC_FOLDER)); }

void CPgUrlPropEdit::SetKeywords(const QString& text) {
    m_wndKeywords->clear();
    // The list is emptied first so the text replaces the old keywords rather than adding to them,
    // then sorted to match the order AddSortedItem keeps.
    SplitToListBox(m_wndKeywords, text);
    SortItems(m_wndKeywords);
}

QString CPgUrlPropEdit::GetKeywords() const {
    QString text;
    JoinListBox(m_wndKeywords, text);
    return text;
}

void CPgUrlPropEdit::UpdateButtons() {
    auto* keyword = uikit::FindCtrlAs<QLineEdit>(this, IDC_KEYWORD);
    m_btnAdd->setEnabled(keyword && !keyword->text().isEmpty());
    m_btnRemove->setEnabled(!m_wndKeywords->selectedItems().isEmpty());
}

void CPgUrlPropEdit::OnAddKeyword() {
    auto* keyword = uikit::FindCtrlAs<QLineEdit>(this, IDC_KEYWORD);
    const QString text = keyword ? keyword->text() : QString();
    if (text.isEmpty()) return;
    // The duplicate test ignores case, so "News" is refused while "news" is listed; the focus goes
    // back to the edit before the message box.
    if (HasItemNoCase(m_wndKeywords, text)) {
        keyword->setFocus();
        platform::TxMessageBox(QStringLiteral("Keyword can not be duplicate, input again!"), QString(),
                               platform::MB_OK, this);
        return;
    }
    AddSortedItem(m_wndKeywords, text);
    UpdateButtons();
}

void CPgUrlPropEdit::OnRemoveKeywords() {
    // selectedItems returns a list of pointers, and deleting a QListWidgetItem takes it out of its
    // list, so no index bookkeeping is needed.
    for (QListWidgetItem* item : m_wndKeywords->selectedItems()) delete item;
    UpdateButtons();
}

void CPgUrlPropEdit::OnChooseFolder() {
    CSelectFolderDlg dlg(GetCurrentConnection(), this);
    dlg.SetFolderId(GetFolderId());
    dlg.m_bRefuseRoot = true;
    // On Cancel both the stored id and the shown path stay as they were.
    if (dlg.DoModal() != platform::IDOK) return;
    SetFolderId(dlg.GetFolderId());
    m_strFolderPath = dlg.GetFolderPath();
    // The edit is set directly, so the path shows without an UpdateData(false) that would
    // overwrite other fields with their members.
    if (auto* folder = uikit::FindCtrlAs<QLineEdit>(this, IDC_FOLDER)) folder->setText(m_strFolderPath);
}
