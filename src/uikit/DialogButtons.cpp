/*
 * Builds the push buttons of the skinned dialogs with their control ids, skin icons and fixed
 * geometry. AddOkCancelButtons places Ok and Cancel at the right edge and wires them to the
 * dialog.
 */
#include "uikit/DialogButtons.h"

#include "platform/MessageSeam.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/CSkinDialog.h"
#include "uikit/ControlIds.h"

#include <QDialog>
#include <QIcon>
#include <QPushButton>

namespace uikit {

QPushButton* MakeDialogButton(QWidget* parent, int id, const QString& text, int bitmap, const QRect& place,
                              bool grey) {
    auto* b = new QPushButton(text, parent);
    SetCtrlId(b, id);
    if (bitmap) {
        b->setIcon(QIcon(CSkinBitmaps::Load(bitmap)));
        b->setIconSize(QSize(16, 16));
    }
    b->setGeometry(place);
    if (grey) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, CSkinDialog::FaceColor());
        b->setPalette(pal);
    }
    return b;
}

OkCancelButtons AddOkCancelButtons(QDialog* dlg, int right, int y, int w, int h, bool grey) {
    OkCancelButtons b;
    // With right = 300 and w = 80, Ok spans 120 to 200 and Cancel spans 210 to 290.
    b.ok = MakeDialogButton(dlg, platform::IDOK, QStringLiteral("&Ok"), CSkinBitmaps::IDB_OK,
                            QRect(right - 2 * w - 20, y, w, h), grey);
    b.cancel = MakeDialogButton(dlg, platform::IDCANCEL, QStringLiteral("&Cancel"), CSkinBitmaps::IDB_CANCEL,
                                QRect(right - w - 10, y, w, h), grey);
    b.ok->setDefault(true);
    // accept and reject are virtual, so on a CTxDialog these clicks reach OnOK and OnCancel.
    QObject::connect(b.ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return b;
}

} // namespace uikit
