/*
 * Builds the Edit page for a folder: a name, a read-only parent path filled by the folder chooser,
 * a sorted keyword list with add and remove, and a length-limited note. The parent's id is kept as
 * user data on the parent field, so SetParentId and GetParentId work on that control rather than
 * on a member. UpdateButtons ties Add to a non-empty keyword entry and Remove to a list selection;
 * it runs on every entry edit, list notice and selection change. OnChooseParent refuses a parent
 * that lies inside the folder being edited, judged by the folder tree view.
 */
#include "views/CPgTypePropEdit.h"

#include "platform/MessageSeam.h"
#include "uikit/CNotifyListBox.h"
#include "util/DialogUtil.h"
#include "views/CSelectFolderDlg.h"
#include "views/CTabClassView.h"
#include "views/PropPageBuilder.h"

using namespace proppage;

CPgTypePropEdit::CPgTypePropEdit() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Edit"));
    // Tall enough for every control: the keyword list and the note are in view.
    setFixedSize(uikit::CDlgUnits::Size(284, 150));

    auto* name = Edit(this, IDC_NAME, 68, 7, 209);
    Label(this, QStringLiteral("&Name:"), 7, 9, 58, 8, name);
    auto* parent = Edit(this, IDC_PARENT, 68, 24, 190);
    // The path changes only through OnChooseParent, which also updates the stored id.
    parent->setReadOnly(true);
    Label(this, QStringLiteral("&Parent folder:"), 7, 26, 58, 8, parent);
    m_btnParent = IconButton(this, IDC_CHOOSE_PARENT, QStyle::SP_DirOpenIcon, 262, 23);
    m_btnParent->setToolTip(QStringLiteral("Select folder"));
    // Folder passwords are not offered: the switch and its button stay hidden.
    Check(this, IDC_NEED_PWD, QStringLiteral("Password protection"), 7, 40, 100)->hide();
    m_btnSetPwd = Button(this, IDC_SET_PWD, QStringLiteral("Set password..."), 200, 40, 60);
    m_btnSetPwd->hide();
    Line(this, 7, 42, 270);

    m_wndKeywords = Place(new CNotifyListBox(this), IDC_KEYWORDS, 68, 50, 84, 48);
    m_wndKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label(this, QStringLiteral("&Keywords:"), 7, 52, 58, 8, m_wndKeywords);
    m_btnAdd = Button(this, IDC_ADD, QStringLiteral("<<&Add"), 157, 50, 56);
    m_btnRemove = Button(this, IDC_REMOVE, QStringLiteral("&Remove>>"), 157, 67, 56);
    auto* keyword = Edit(this, IDC_KEYWORD, 218, 50, 59);
    // Typing stops at kKeywordLimit, the same limit that DoDataExchange checks.
    keyword->setMaxLength(kKeywordLimit);

    m_wndNotes = Place(new QPlainTextEdit(this), IDC_NOTES, 68, 104, 209, 40);
    Label(this, QStringLiteral("&Note:"), 7, 106, 58, 8, m_wndNotes);
    LimitTyping(m_wndNotes, kNotesLimit, &m_nNotesShown);

    connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAddKeyword(); });
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { OnRemoveKeywords(); });
    connect(m_btnParent, &QPushButton::clicked, this, [this] { OnChooseParent(); });
    connect(keyword, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(m_wndKeywords, &CNotifyListBox::Notify, this, [this](int, int) { UpdateButtons(); });
    connect(m_wndKeywords, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

CPgTypePropEdit::~CPgTypePropEdit() = default;

bool CPgTypePropEdit::OnInitDialog() {
    m_btnAdd->setEnabled(false);
    m_btnRemove->setEnabled(false);
    return CKVPropteryPage::OnInitDialog();
}

void CPgTypePropEdit::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_NAME, m_strName);
    pDX->Text(IDC_PARENT, m_strParentPath);
    pDX->Text(IDC_KEYWORD, m_strKeyword);
    pDX->MaxChars(IDC_KEYWORD, m_strKeyword, kKeywordLimit);
    // On load, the note's length in code points goes into m_nNotesShown, whose address LimitTyping
    // was given, before the note reaches the field. A note of three letters and one emoji counts
    // 4.
    if (!pDX->m_bSaveAndValidate) m_nNotesShown = int(m_strNotes.toUcs4().size());
    pDX->Text(IDC_NOTES, m_strNotes);
    pDX->MaxChars(IDC_NOTES, m_strNotes, kNotesLimit);
    // The switch is hidden, yet m_bNeedPwd still passes through it in both directions.
    pDX->Check(IDC_NEED_PWD, m_bNeedPwd);
}

void CPgTypePropEdit::UpdateButtons() {
    auto* keyword = uikit::FindCtrlAs<QLineEdit>(this, IDC_KEYWORD);
    // If no entry is found for the id, the null check leaves Add disabled.
    m_btnAdd->setEnabled(keyword && !keyword->text().isEmpty());
    m_btnRemove->setEnabled(!m_wndKeywords->selectedItems().isEmpty());
}

void CPgTypePropEdit::SetParentId(long id) { SetDlgItemUserData(this, IDC_PARENT, id); }

long CPgTypePropEdit::GetParentId() const { return long(GetDlgItemUserData(this, IDC_PARENT)); }

void CPgTypePropEdit::SetKeywords(const QString& text) {
    m_wndKeywords->clear();
    SplitToListBox(m_wndKeywords, text);
    // Sorting keeps loaded keywords in the same order as those added through AddSortedItem.
    SortItems(m_wndKeywords);
}

QString CPgTypePropEdit::GetKeywords() const {
    QString text;
    JoinListBox(m_wndKeywords, text);
    return text;
}

void CPgTypePropEdit::OnAddKeyword() {
    auto* keyword = uikit::FindCtrlAs<QLineEdit>(this, IDC_KEYWORD);
    const QString text = keyword ? keyword->text() : QString();
    if (text.isEmpty()) return;
    // The duplicate test ignores case, as the add comparison on the Summary page does.
    if (HasItemNoCase(m_wndKeywords, text)) {
        keyword->setFocus();
        platform::TxMessageBox(QStringLiteral("keyword can not be duplicate\uFF0CInput again!"), QString(),
                               platform::MB_OK, this);
        return;
    }
    AddSortedItem(m_wndKeywords, text);
    UpdateButtons();
}

void CPgTypePropEdit::OnRemoveKeywords() {
    for (QListWidgetItem* item : m_wndKeywords->selectedItems()) delete item;
    UpdateButtons();
}

void CPgTypePropEdit::OnChooseParent() {
    CSelectFolderDlg dlg(GetCurrentConnection(), this);
    dlg.SetFolderId(GetParentId());
    // The folder being edited is passed as excluded. m_lFolderId defaults to -1.
    dlg.m_lExcludeFolderId = m_lFolderId;
    if (dlg.DoModal() != platform::IDOK) return;
    // A folder below this one would make the tree a cycle.
    CTabClassView* tree = GetFolderTreeView();
    // The cycle check runs only when both ids are positive and the tree view exists. Otherwise the
    // choice is accepted as is.
    if (m_lFolderId > 0 && dlg.GetFolderId() > 0 && tree && tree->IsFolderUnder(dlg.GetFolderId(), m_lFolderId)) {
        platform::TxMessageBox(
            QStringLiteral("The parent folder can not be a folder inside this folder, please select other folder!"),
            QStringLiteral("warning"), platform::MB_OK | platform::MB_ICONINFORMATION, this);
        return;
    }
    // The id, the shown path and m_strParentPath are updated together, so a later save reads the
    // same path.
    SetParentId(dlg.GetFolderId());
    if (auto* parent = uikit::FindCtrlAs<QLineEdit>(this, IDC_PARENT)) parent->setText(dlg.GetFolderPath());
    m_strParentPath = dlg.GetFolderPath();
}
