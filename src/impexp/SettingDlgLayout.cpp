/*
 * Places controls on a fixed-size skinned dialog from the top down. m_y starts just under the
 * dialog's top border, and each Check or Radio takes the next row and moves m_y down, so the order
 * of the calls is the visual order. Buttons places OK and Cancel against the bottom right,
 * whatever m_y is.
 */
#include "impexp/SettingDlgLayout.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/CSkinDialog.h"
#include "uikit/ControlIds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using uikit::CSkinBitmaps;
using uikit::CSkinDialog;

SettingDlgLayout::SettingDlgLayout(CSkinDialog* dlg, int width, int height)
    : m_dlg(dlg), m_width(width), m_height(height), m_y(CSkinDialog::kTop + 10) {
    dlg->setFixedSize(width, height);
}

QCheckBox* SettingDlgLayout::Check(int id, const QString& text) {
    auto* c = new QCheckBox(text, m_dlg);
    uikit::SetCtrlId(c, id);
    // The control spans the dialog's inner width, with a 14-pixel margin on each side.
    c->setGeometry(CSkinDialog::kLeft + 14, m_y, m_width - CSkinDialog::kLeft - CSkinDialog::kRight - 28, 22);
    m_y += 28;
    return c;
}

QRadioButton* SettingDlgLayout::Radio(int id, const QString& text, bool first, int indent) {
    // Each radio joins the group most recently started; a Radio called before any first=true has
    // no group and joins none.
    if (first) m_group = new QButtonGroup(m_dlg);
    auto* r = new QRadioButton(text, m_dlg);
    uikit::SetCtrlId(r, id);
    r->setGeometry(CSkinDialog::kLeft + 14 + indent, m_y,
                   m_width - CSkinDialog::kLeft - CSkinDialog::kRight - 28 - indent, 22);
    if (m_group) m_group->addButton(r);
    // Radio rows are 26 pixels apart, check rows 28.
    m_y += 26;
    return r;
}

void SettingDlgLayout::Buttons() {
    const int w = 84, h = 26, y = m_height - CSkinDialog::kBottom - h - 10;
    auto button = [this, w, h, y](int id, const char* text, int bitmap, int x) {
        auto* b = new QPushButton(QString::fromLatin1(text), m_dlg);
        uikit::SetCtrlId(b, id);
        b->setIcon(QIcon(CSkinBitmaps::Load(bitmap)));
        b->setIconSize(QSize(16, 16));
        b->setGeometry(x, y, w, h);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, CSkinDialog::FaceColor());
        b->setPalette(pal);
        return b;
    };
    // Cancel ends 10 pixels inside the right border and OK ends 10 pixels left of Cancel: OK's x
    // is Cancel's x minus one button width minus 10.
    QPushButton* ok = button(platform::IDOK, "&Ok", CSkinBitmaps::IDB_OK, m_width - CSkinDialog::kRight - 2 * w - 20);
    QPushButton* cancel =
        button(platform::IDCANCEL, "&Cancel", CSkinBitmaps::IDB_CANCEL, m_width - CSkinDialog::kRight - w - 10);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, m_dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, m_dlg, &QDialog::reject);
}
