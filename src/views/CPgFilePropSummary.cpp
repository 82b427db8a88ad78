/*
 * Builds the Summary page: four length-limited text fields, plus a keyword editor made of an
 * entry, add and remove buttons and a multi-select list. OnAdd appends the entry's text unless the
 * list already holds it in any letter case. OnRemove deletes the selected items. OnListNotify
 * keeps Remove enabled only while something is selected. The keyword list is not part of
 * DoDataExchange; callers move it through GetKeywords and SetKeywords.
 */
#include "views/CPgFilePropSummary.h"

#include "platform/MessageSeam.h"
#include "uikit/CNotifyListBox.h"
#include "uikit/ControlIds.h"
#include "util/DialogUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using uikit::SetCtrlId;

namespace {
// These are the character limits that DoDataExchange passes to MaxChars.
constexpr int kMaxTitle = 128, kMaxTopic = 255, kMaxClass = 64, kMaxKeyword = 32, kMaxNote = 255;
}

CPgFilePropSummary::CPgFilePropSummary() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Summary"));
    resize(400, 300);
    // Makes a label and edit pair. The buddy gives the label's mnemonic its target, and the edit
    // is returned for callers that keep it.
    auto edit = [this](const char* label, int id, int y) {
        auto* l = new QLabel(QString::fromLatin1(label), this);
        l->setGeometry(14, y + 2, 80, 20);
        auto* e = new QLineEdit(this);
        SetCtrlId(e, id);
        e->setGeometry(98, y, 288, 22);
        l->setBuddy(e);
        return e;
    };
    edit("&Title:", IDC_TITLE, 12);
    edit("T&opic:", IDC_TOPIC, 40);
    edit("&Class:", IDC_CLASS, 68);
    m_editKeyword = edit("&Keywords:", IDC_KEYWORD, 96);
    // Narrowed so that the edit ends before the keyword list, which starts at x 262.
    m_editKeyword->resize(150, 22);
    m_btnAdd = new QPushButton(QStringLiteral("<<&Add"), this);
    SetCtrlId(m_btnAdd, IDC_ADD);
    m_btnAdd->setGeometry(98, 126, 74, 24);
    m_btnRemove = new QPushButton(QStringLiteral("&Remove>>"), this);
    SetCtrlId(m_btnRemove, IDC_REMOVE);
    m_btnRemove->setGeometry(176, 126, 80, 24);
    m_listKeywords = new CNotifyListBox(this);
    SetCtrlId(m_listKeywords, IDC_KEYWORDS);
    m_listKeywords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listKeywords->setGeometry(262, 96, 124, 120);
    edit("&Note:", IDC_NOTE, 226);
    // Add is usable only while there is text to add.
    connect(m_editKeyword, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_btnAdd->setEnabled(!text.isEmpty()); });
    connect(m_btnAdd, &QPushButton::clicked, this, &CPgFilePropSummary::OnAdd);
    connect(m_btnRemove, &QPushButton::clicked, this, &CPgFilePropSummary::OnRemove);
    connect(m_listKeywords, &CNotifyListBox::Notify, this, &CPgFilePropSummary::OnListNotify);
    // Changes made by the program itself refresh the button too.
    connect(m_listKeywords, &QListWidget::itemSelectionChanged, this, [this] { OnListNotify(IDC_KEYWORDS, 7); });
}

bool CPgFilePropSummary::OnInitDialog() {
    // Both buttons start disabled. Typing enables Add, and a list selection enables Remove.
    for (QPushButton* b : {m_btnAdd, m_btnRemove}) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, QColor(207, 207, 207));
        b->setPalette(pal);
        b->setEnabled(false);
    }
    return CKVPropteryPage::OnInitDialog();
}

void CPgFilePropSummary::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_TITLE, m_strTitle);
    pDX->MaxChars(IDC_TITLE, m_strTitle, kMaxTitle);
    pDX->Text(IDC_TOPIC, m_strTopic);
    pDX->MaxChars(IDC_TOPIC, m_strTopic, kMaxTopic);
    pDX->Text(IDC_CLASS, m_strClass);
    pDX->MaxChars(IDC_CLASS, m_strClass, kMaxClass);
    // The entry's text is checked against kMaxKeyword through a local copy; no member keeps it.
    QString keyword = m_editKeyword->text();
    pDX->MaxChars(IDC_KEYWORD, keyword, kMaxKeyword);
    pDX->Text(IDC_NOTE, m_strNote);
    pDX->MaxChars(IDC_NOTE, m_strNote, kMaxNote);
}

QString CPgFilePropSummary::GetKeywords() const {
    QString text;
    JoinListBox(m_listKeywords, text);
    return text;
}

void CPgFilePropSummary::SetKeywords(const QString& text) {
    m_listKeywords->clear();
    SplitToListBox(m_listKeywords, text);
}

void CPgFilePropSummary::OnAdd() {
    const QString keyword = m_editKeyword->text();
    if (keyword.isEmpty()) return;
    for (int i = 0; i < m_listKeywords->count(); ++i) {
        // The comparison ignores case, so entering "News" while "news" is listed is refused and
        // focus goes back to the entry.
        if (m_listKeywords->item(i)->text().compare(keyword, Qt::CaseInsensitive) == 0) {
            m_editKeyword->setFocus();
            platform::TxMessageBox(QStringLiteral("Keyword can not be duplicate\uFF0CInput again!"),
                                   QStringLiteral("Tavlex"), platform::MB_OK, this);
            return;
        }
    }
    // The keyword is appended at the end of the list unsorted, and the entry keeps its text.
    m_listKeywords->addItem(keyword);
}

void CPgFilePropSummary::OnRemove() {
    for (QListWidgetItem* item : m_listKeywords->selectedItems()) delete item;
    // Refreshes the Remove button once the selected items are gone.
    OnListNotify(IDC_KEYWORDS, 7);
}

void CPgFilePropSummary::OnListNotify(int, int code) {
    if (code == CNotifyListBox::NotifyChanged) m_btnRemove->setEnabled(!m_listKeywords->selectedItems().isEmpty());
}
