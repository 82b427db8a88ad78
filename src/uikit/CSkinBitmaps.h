#pragma once
// The program's skin bitmaps by resource id (132-146 the dialog and frame
// skin, 149-152 the property dialogs' button images), shipped as resources.

#include <QPixmap>

namespace uikit {

class CSkinBitmaps {
public:
    enum : int {
        IDB_BOTTOM = 132, IDB_CLOSE = 133, IDB_LEFT = 134, IDB_BOTTOMLEFT = 135, IDB_MAXIMIZE = 136,
        IDB_MINIMIZE = 137, IDB_RESTORE = 138, IDB_RIGHT = 139, IDB_BOTTOMRIGHT = 140, IDB_CAPTION = 141,
        IDB_CAPTION_INACTIVE = 142, IDB_TOPLEFT = 143, IDB_TOPLEFT_INACTIVE = 144, IDB_TOPRIGHT = 145,
        IDB_TOPRIGHT_INACTIVE = 146, IDB_SAVEDEFAULT = 149, IDB_OK = 150, IDB_CANCEL = 151, IDB_HELP = 152
    };
    // A null pixmap when the id is not one of ours.
    static QPixmap Load(int id);
    static QSize Size(int id);
};

} // namespace uikit
