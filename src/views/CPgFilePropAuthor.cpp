/*
 * Builds the Author page as four label-and-edit rows 32 pixels apart and exchanges their text with
 * the public string members.
 */
#include "views/CPgFilePropAuthor.h"

#include "uikit/ControlIds.h"

#include <QLabel>
#include <QLineEdit>

using uikit::SetCtrlId;

CPgFilePropAuthor::CPgFilePropAuthor() : CKVPropteryPage(IDD) {
    SetCaption(QStringLiteral("Author"));
    resize(400, 300);
    const struct {
        const char* label;
        int id;
    } rows[] = {{"&Author name:", IDC_AUTHOR}, {"&Company:", IDC_COMPANY}, {"&Addre&ss:", IDC_ADDRESS},
                {"&Note:", IDC_NOTE}};
    int y = 14;
    for (const auto& r : rows) {
        auto* l = new QLabel(QString::fromLatin1(r.label), this);
        l->setGeometry(14, y + 2, 96, 20);
        auto* e = new QLineEdit(this);
        SetCtrlId(e, r.id);
        e->setGeometry(114, y, 272, 22);
        // The label's mnemonic moves focus to its edit.
        l->setBuddy(e);
        y += 32;
    }
}

void CPgFilePropAuthor::DoDataExchange(uikit::CDataExchange* pDX) {
    CKVPropteryPage::DoDataExchange(pDX);
    pDX->Text(IDC_AUTHOR, m_strName);
    // Each field's length rule follows its text: 64 characters for the name, 128 for company and
    // address, 255 for the note.
    pDX->MaxChars(IDC_AUTHOR, m_strName, 64);
    pDX->Text(IDC_COMPANY, m_strCompany);
    pDX->MaxChars(IDC_COMPANY, m_strCompany, 128);
    pDX->Text(IDC_ADDRESS, m_strAddress);
    pDX->MaxChars(IDC_ADDRESS, m_strAddress, 128);
    pDX->Text(IDC_NOTE, m_strNote);
    pDX->MaxChars(IDC_NOTE, m_strNote, 255);
}
