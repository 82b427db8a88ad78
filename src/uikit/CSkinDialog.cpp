/*
 * Turns a templated dialog into a frameless, skinned window whose frame is made of label pieces.
 * The constructor sets the grey palette. OnCreate builds the pieces, lays them out against the
 * client size, then queues an activation so the active caption look appears once the event loop
 * runs. Activation swaps the active and inactive top pieces by control id. Showing or hiding plays
 * an opening effect, and DestroyWindow zooms the frame down before the base class destroys the
 * window.
 */
#include "uikit/CSkinDialog.h"

#include "uikit/CCaptionStatic.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/CWndAnimEffect.h"
#include "uikit/ControlIds.h"

#include <QLabel>

namespace uikit {

using B = CSkinBitmaps;

// Frameless, so the skin pieces draw the whole frame; the window and button roles both take the
// face grey.
CSkinDialog::CSkinDialog(int templateId, QWidget* parent) : CTxDialog(templateId, parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, FaceColor());
    pal.setColor(QPalette::Button, FaceColor());
    // The edit-field colours go into the same palette before setPalette, so child controls inherit
    // them together with the face grey and the text colours.
    SetFieldColors(pal);
    // Black text only where enabled: disabled controls keep a grey that marks them so.
    const QColor grey(128, 128, 128);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::WindowText, Qt::black);
        pal.setColor(g, QPalette::ButtonText, Qt::black);
    }
    pal.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    setPalette(pal);
    // Auto-fill paints the Window role, the face grey, behind the pieces and the controls.
    setAutoFillBackground(true);
}

CSkinDialog::~CSkinDialog() = default;

void CSkinDialog::SetTitle(const QString& title) {
    // Stored for the caption: CreateSkinPieces and LayoutSkin copy it into the caption's text, so
    // an existing caption shows a new title after the next LayoutSkin.
    m_strTitle = title;
    setWindowTitle(title);
}

void CSkinDialog::SetFieldColors(QPalette& pal) {
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) pal.setColor(g, QPalette::Base, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Base, FaceColor());
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
}

// The pieces must exist before LayoutSkin moves them. The activation is queued rather than called,
// so it runs after creation returns and shows the active top pieces. The CreateSkinPieces result
// is not passed on; 0 is returned in every case.
int CSkinDialog::OnCreate(int cx, int cy) {
    CreateSkinPieces(cx, cy);
    LayoutSkin(cx, cy);
    QMetaObject::invokeMethod(this, [this] { OnActivate(WA_ACTIVE); }, Qt::QueuedConnection);
    return 0;
}

// When the bitmap is missing, any passed-in piece is deleted and null is returned, so callers
// never keep a half-built label. A piece supplied by the caller (a caption) keeps its own mouse
// setting, while a new label is made transparent to the mouse. Each piece takes its bitmap's size
// and is recorded in m_pieces for the stacking pass.
QLabel* CSkinDialog::CreatePiece(int id, int bitmap, QLabel* piece) {
    const QPixmap pm = B::Load(bitmap);
    if (pm.isNull()) {
        delete piece;
        return nullptr;
    }
    if (!piece) {
        piece = new QLabel(this);
        // Only the active caption takes mouse input.
        piece->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    SetCtrlId(piece, id);
    piece->setPixmap(pm);
    piece->resize(pm.size());
    piece->show();
    m_pieces.push_back(piece);
    return piece;
}

// Each caption-button image follows its style bit, and absent images are skipped, so this can run
// after each image is created. Maximize and restore both follow WS_MAXIMIZEBOX, and LayoutSkin
// puts them at the same spot.
void CSkinDialog::ShowButtonImages() {
    const unsigned style = GetStyle();
    if (m_wndClose) m_wndClose->setVisible(style & WS_SYSMENU);
    if (m_wndMaximize) m_wndMaximize->setVisible(style & WS_MAXIMIZEBOX);
    if (m_wndRestore) m_wndRestore->setVisible(style & WS_MAXIMIZEBOX);
    if (m_wndMinimize) m_wndMinimize->setVisible(style & WS_MINIMIZEBOX);
}

int CSkinDialog::CreateSkinPieces(int cx, int cy) {
    ModifyStyle(WS_CAPTION, 0);
    ModifyStyle(WS_SYSMENU, 0);
    int result = 0;
    // make stores the result in the member even on failure, so a member is null exactly when its
    // piece could not be built.
    auto make = [&](QLabel*& member, int id, int bitmap, QLabel* piece = nullptr) {
        member = CreatePiece(id, bitmap, piece);
        return member != nullptr;
    };
    // The caption is built first and passed in, so CreatePiece reuses it instead of making a plain
    // label; only the active caption stays sensitive to the mouse.
    auto caption = [&](CCaptionStatic*& member, int id, int bitmap, bool active) {
        auto* c = new CCaptionStatic(this);
        if (!active) c->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel* piece = CreatePiece(id, bitmap, c);
        member = piece ? c : nullptr;
        return member != nullptr;
    };
    // The do/while(false) lets each failed load break out, leaving the later members null;
    // LayoutSkin and ShowButtonImages skip null pieces.
    do {
        if (!caption(m_wndCaption, IDC_CAPTION, B::IDB_CAPTION, true)) break;
        m_wndCaption->m_nTargetMode = 1;
        m_wndCaption->m_strText = m_strTitle;
        // The caption text area runs from x 50 to 70 pixels short of the right edge, between y 5
        // and 43; for cx 400 that is left 50, right 330.
        m_wndCaption->m_rcCaption = CCaptionStatic::FromLTRB(50, 5, cx - 70, 43);
        if (!caption(m_wndCaptionInactive, IDC_CAPTION_INACTIVE, B::IDB_CAPTION_INACTIVE, false)) break;
        m_wndCaptionInactive->m_strText = m_strTitle;
        if (!make(m_wndLeft, IDC_LEFTBORDER, B::IDB_LEFT)) break;
        if (!make(m_wndRight, IDC_RIGHTBORDER, B::IDB_RIGHT)) break;
        if (!make(m_wndBottom, IDC_BOTTOMBORDER, B::IDB_BOTTOM)) break;
        if (!make(m_wndTopLeft, IDC_TOPLEFT, B::IDB_TOPLEFT)) break;
        if (!make(m_wndTopLeftInactive, IDC_TOPLEFT_INACTIVE, B::IDB_TOPLEFT_INACTIVE)) break;
        if (!make(m_wndTopRight, IDC_TOPRIGHT, B::IDB_TOPRIGHT)) break;
        if (!make(m_wndTopRightInactive, IDC_TOPRIGHT_INACTIVE, B::IDB_TOPRIGHT_INACTIVE)) break;
        if (!make(m_wndBottomLeft, IDC_BOTTOMLEFT, B::IDB_BOTTOMLEFT)) break;
        if (!make(m_wndBottomRight, IDC_BOTTOMRIGHT, B::IDB_BOTTOMRIGHT)) break;
        if (!make(m_wndClose, IDC_CLOSEBTN, B::IDB_CLOSE)) break;
        ShowButtonImages();
        if (!make(m_wndMaximize, IDC_MAXBTN, B::IDB_MAXIMIZE)) break;
        ShowButtonImages();
        if (!make(m_wndRestore, IDC_MAXBTN, B::IDB_RESTORE)) break;
        ShowButtonImages();
        if (!make(m_wndMinimize, IDC_MINBTN, B::IDB_MINIMIZE)) break;
        ShowButtonImages();
        result = 0;
    } while (false);
    // The minimize image is created last, so its absence means some step failed; the result is
    // then -1, otherwise 0.
    if (!m_wndMinimize) result = -1;
    // Pieces created later lie over earlier ones; all lie under the
    // dialog's own controls.
    for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it) (*it)->lower();
    return result;
}

// Offsets match the bitmap sizes in CSkinBitmaps::Size: the 94-wide top-right corner sits at cx -
// 94, the 13-wide right border at cx - 13, and the 12-high bottom pieces at cy - 12. Caption
// buttons sit 5 down and 18 apart, starting at cx - 23 and going left: for cx 400, close is at
// 377, maximize/restore at 359 and minimize at 341.
int CSkinDialog::LayoutSkin(int cx, int cy) {
    auto at = [](QWidget* w, int x, int y) {
        if (w) w->move(x, y);
    };
    at(m_wndCaption, 0, 0);
    at(m_wndCaptionInactive, 0, 0);
    at(m_wndTopLeft, 0, 0);
    at(m_wndTopLeftInactive, 0, 0);
    at(m_wndLeft, 0, 0);
    at(m_wndTopRight, cx - 94, 0);
    at(m_wndTopRightInactive, cx - 94, 0);
    at(m_wndClose, cx - 23, 5);
    at(m_wndMaximize, cx - 41, 5);
    at(m_wndRestore, cx - 41, 5);
    at(m_wndMinimize, cx - 59, 5);
    at(m_wndRight, cx - 13, 0);
    at(m_wndBottom, 0, cy - 12);
    at(m_wndBottomLeft, 0, cy - 12);
    at(m_wndBottomRight, cx - 13, cy - 12);
    // The caption text and rectangle are refreshed here, so a new title or width takes effect.
    if (m_wndCaption) {
        m_wndCaption->m_strText = m_strTitle;
        m_wndCaption->m_rcCaption = CCaptionStatic::FromLTRB(50, 5, cx - 70, 43);
    }
    ShowButtonImages();
    return 0;
}

// Pieces are found by control id through FindCtrl rather than through the members, so a missing
// piece is simply skipped.
void CSkinDialog::ShowActiveLook(bool active) {
    for (int id : {IDC_TOPLEFT, IDC_CAPTION, IDC_TOPRIGHT})
        if (QWidget* w = FindCtrl(this, id)) w->setVisible(active);
    for (int id : {IDC_TOPLEFT_INACTIVE, IDC_CAPTION_INACTIVE, IDC_TOPRIGHT_INACTIVE})
        if (QWidget* w = FindCtrl(this, id)) w->setVisible(!active);
}

void CSkinDialog::DoDataExchange(CDataExchange* pDX) { CTxDialog::DoDataExchange(pDX); }

// The effect runs on show and hide alike; the show flag is not read.
void CSkinDialog::OnShowWindow(bool show) {
    CWndAnimEffect effect;
    effect.RunToOpen(frameGeometry());
}

// Any state other than WA_INACTIVE counts as active.
void CSkinDialog::OnActivate(int state) { ShowActiveLook(state != WA_INACTIVE); }

bool CSkinDialog::DestroyWindow() {
    // Only a window that is created and not yet destroyed gets the zoom. Example: a frame at
    // 100,100 sized 200x150 grows to 98,98 sized 204x154, whose centre is (200,175), so the target
    // square is 190,165 sized 20x20.
    if (!IsDestroyed() && IsCreated()) {
        const QRect r = frameGeometry().adjusted(-2, -2, 2, 2);
        // The centre with right and bottom exclusive, as the window
        // rectangle has them (QRect::center() is half a pixel up-left).
        const QPoint c((r.left() + r.left() + r.width()) / 2, (r.top() + r.top() + r.height()) / 2);
        CWndAnimEffect effect;
        effect.ZoomRect(r, QRect(c.x() - 10, c.y() - 10, 20, 20), 10);
    }
    return CTxDialog::DestroyWindow();
}

} // namespace uikit
