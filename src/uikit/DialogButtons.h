#pragma once
// The push buttons of the skinned dialogs.

#include <QString>

class QDialog;
class QPushButton;
class QRect;
class QWidget;

namespace uikit {

// A button with its control id and a 16x16 skin bitmap (0: none) at the
// place given; grey puts it on the dialogs' grey face.
QPushButton* MakeDialogButton(QWidget* parent, int id, const QString& text, int bitmap, const QRect& place,
                              bool grey);

struct OkCancelButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

// "&Ok" and "&Cancel" ending at the right edge given, 10 pixels apart
// and from the edge; Ok is the default and accepts, Cancel rejects.
OkCancelButtons AddOkCancelButtons(QDialog* dlg, int right, int y, int w, int h, bool grey);

} // namespace uikit
