/*
 * Lets the user view and set three marks of a bookmark (valid, duplicate and updated) as check
 * boxes in a fixed-size dialog with Ok and Cancel. DoDataExchange moves the three bool fields to
 * and from the boxes, in whichever direction the exchange object runs.
 */
#include "check/CUrlStatusDlg.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {
constexpr int kUrlStatusWidth = 280, kUrlStatusHeight = 230, kUrlStatusButtonW = 84, kUrlStatusButtonH = 26;
} // namespace

CUrlStatusDlg::CUrlStatusDlg(QWidget* parent) : uikit::CSkinDialog(IDD, parent) {
    setFixedSize(kUrlStatusWidth, kUrlStatusHeight);
    const int left = kLeft + 12, right = kUrlStatusWidth - kRight - 12;
    auto* group = new QGroupBox(QStringLiteral("&Status"), this);
    group->setGeometry(left, kTop + 4, right - left, 106);
    auto box = [this](int id, const char* text, int y) {
        auto* b = new QCheckBox(QString::fromLatin1(text), this);
        uikit::SetCtrlId(b, id);
        // Every box gets the same x, set from the frame's left margin rather than from the group
        // box, which only draws a frame around them.
        b->setGeometry(kLeft + 32, y, 160, 22);
        return b;
    };
    m_valid = box(IDC_VALID, "&Valid", kTop + 26);
    m_duplicate = box(IDC_DUPLICATE, "&Duplicate", kTop + 52);
    m_update = box(IDC_UPDATE, "&Update", kTop + 78);

    auto button = [this](int id, const char* text, int x, int bitmap) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        uikit::SetCtrlId(b, id);
        b->setGeometry(x, kUrlStatusHeight - kBottom - kUrlStatusButtonH - 12, kUrlStatusButtonW, kUrlStatusButtonH);
        b->setIcon(QIcon(uikit::CSkinBitmaps::Load(bitmap)));
        b->setIconSize(QSize(16, 16));
        QPalette p = b->palette();
        p.setColor(QPalette::Button, FaceColor());
        b->setPalette(p);
        return b;
    };
    QPushButton* ok = button(platform::IDOK, "&Ok", right - 2 * kUrlStatusButtonW - 8, uikit::CSkinBitmaps::IDB_OK);
    QPushButton* cancel = button(platform::IDCANCEL, "&Cancel", right - kUrlStatusButtonW, uikit::CSkinBitmaps::IDB_CANCEL);
    // Ok is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

int CUrlStatusDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("URL status"));
    setWindowTitle(Title());
    return uikit::CSkinDialog::OnCreate(cx, cy);
}

bool CUrlStatusDlg::OnInitDialog() { return uikit::CSkinDialog::OnInitDialog(); }

void CUrlStatusDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    uikit::CSkinDialog::DoDataExchange(pDX);
    auto exchange = [pDX](int id, bool& value) {
        // The bool travels as 1 or 0 through the int that Check works on; after the call any value
        // other than 1 reads back as false.
        int v = value ? 1 : 0;
        pDX->Check(id, v);
        value = v == 1;
    };
    // Each control id is paired with its own field; the order has no effect, since the boxes do
    // not depend on each other.
    exchange(IDC_VALID, m_bValid);
    exchange(IDC_DUPLICATE, m_bDuplicated);
    exchange(IDC_UPDATE, m_bUpdated);
}
