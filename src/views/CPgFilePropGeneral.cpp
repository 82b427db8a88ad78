/*
 * Builds the General page of the file properties: label-and-value rows, two sunken separators and
 * a row of three check boxes, all placed by a running y. DoDataExchange then moves the file name,
 * path, size, three times and three flags between these controls and the members.
 */
#include "views/CPgFilePropGeneral.h"

#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using uikit::SetCtrlId;

CPgFilePropGeneral::CPgFilePropGeneral() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("General"));
    resize(400, 300);
    int y = 14;
    // With edit true the value is a read-only line edit (used only for Location); otherwise it is
    // a plain-text label that can be selected with the mouse.
    auto row = [this, &y](const char* label, int id, bool edit) {
        (new QLabel(QString::fromLatin1(label), this))->setGeometry(14, y + 2, 96, 20);
        QWidget* w;
        if (edit) {
            auto* e = new QLineEdit(this);
            e->setReadOnly(true);
            w = e;
        } else {
            auto* l = new QLabel(this);
            l->setTextFormat(Qt::PlainText);   // a file's name and path, never markup
            l->setTextInteractionFlags(Qt::TextSelectableByMouse);
            w = l;
        }
        SetCtrlId(w, id);
        w->setGeometry(114, y, 272, 22);
        // Rows step 28 pixels, so the first three sit at y 14, 42 and 70.
        y += 28;
    };
    row("File name:", IDC_NAME, false);
    row("Location:", IDC_PATH, true);
    row("Size:", IDC_SIZE, false);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The first separator lands at y 98, after the three file rows, and the time rows start 10
    // pixels lower at 108.
    line->setGeometry(14, y, 372, 4);
    y += 10;
    row("Created:", IDC_CREATED, false);
    row("Modified:", IDC_WRITTEN, false);
    row("Accessed:", IDC_ACCESSED, false);
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    // The second separator lands at y 192 and the check boxes at 204.
    line2->setGeometry(14, y, 372, 4);
    y += 12;
    const struct {
        int id;
        const char* text;
        int x;
    } checks[] = {{IDC_READONLY, "Read only", 14}, {IDC_ENCRYPTED, "Encrypted", 140}, {IDC_COMPRESSED, "Compressed", 266}};
    for (const auto& c : checks) {
        auto* box = new QCheckBox(QString::fromLatin1(c.text), this);
        SetCtrlId(box, c.id);
        box->setGeometry(c.x, y, 120, 20);
    }
}

void CPgFilePropGeneral::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_NAME, m_strFileName);
    pDX->Text(IDC_PATH, m_strFullPath);
    pDX->Text(IDC_SIZE, m_strSize);
    pDX->Text(IDC_CREATED, m_strCreationTime);
    pDX->Text(IDC_WRITTEN, m_strLastWriteTime);
    pDX->Text(IDC_ACCESSED, m_strLastAccessTime);
    pDX->Check(IDC_READONLY, m_bReadOnly);
    pDX->Check(IDC_ENCRYPTED, m_bEncrypted);
    pDX->Check(IDC_COMPRESSED, m_bCompressed);
    // A long path shows from its start.
    if (!pDX->m_bSaveAndValidate)
        if (auto* path = uikit::FindCtrlAs<QLineEdit>(this, IDC_PATH)) path->setCursorPosition(0);
}
