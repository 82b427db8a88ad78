/*
 * Builds the "View style" dialog, moves its fourteen settings between the settings store, the
 * member fields and the controls, and applies colours, tree hot tracking and the bold list header
 * to the folder tree and the list. The constructor makes every control and gives each an id, which
 * later lookups use to find it. OnInitDialog reads the stored values into the members through
 * LoadSettings before the base class shows them. On OK, UpdateData(true) pulls the controls back
 * into the members, SaveSettings writes them and ApplyTo pushes them onto the views.
 * LoadViewStyles does the same apply straight from the store at start-up, with no dialog; colours
 * stay ints in 0x00BBGGRR form throughout.
 */
#include "views/CViewStyleDlg.h"

#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "uikit/CColorPickerButton.h"
#include "uikit/CSkinBitmaps.h"
#include "uikit/ControlIds.h"
#include "views/CKVDBTreeView.h"
#include "views/CKVListView.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using uikit::CSkinBitmaps;
using uikit::FindCtrlAs;
using uikit::SetCtrlId;

namespace {

// Fixed dialog size in pixels; group widths and the y of the bottom buttons are derived from it.
constexpr int kViewStyleWidth = 420, kViewStyleHeight = 330;

// One integer setting: its key in the section and the member it loads into and saves from, so
// LoadSettings and SaveSettings can each walk all thirteen in one loop.
struct IntValue {
    const char* name;
    int CViewStyleDlg::*member;
};
// The thirteen numbers of the section; the path is the fourteenth value.
const IntValue kInts[] = {
    {"OWAtuoExpCol", &CViewStyleDlg::m_bOWAtuoExpCol}, {"OWMouseTrack", &CViewStyleDlg::m_bOWMouseTrack},
    {"TWAutoExpCol", &CViewStyleDlg::m_bTWAutoExpCol}, {"TWMouseTrack", &CViewStyleDlg::m_bTWMouseTrack},
    {"UWBackBmp", &CViewStyleDlg::m_bUWBackBmp},       {"UWBoldText", &CViewStyleDlg::m_bUWBoldText},
    {"UWMouseTrack", &CViewStyleDlg::m_bUWMouseTrack}, {"clrTWText", &CViewStyleDlg::m_clrTWText},
    {"clrTWBack", &CViewStyleDlg::m_clrTWBack},        {"clrOWText", &CViewStyleDlg::m_clrOWText},
    {"clrOWBack", &CViewStyleDlg::m_clrOWBack},        {"clrUWText", &CViewStyleDlg::m_clrUWText},
    {"clrUWBack", &CViewStyleDlg::m_clrUWBack},
};

} // namespace

// Red goes in the low byte, green in the next, blue in the third, and alpha is dropped:
// QColor(0x12, 0x34, 0x56) gives 0x563412.
int CViewStyleDlg::ToColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Bits above the low 24 are masked off, so 0xFF563412 and 0x563412 give the same colour.
QColor CViewStyleDlg::FromColorRef(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Taken from the application palette at the moment of the call, so it follows the palette then in
// force.
int CViewStyleDlg::DefaultTextColor() { return ToColorRef(QApplication::palette().color(QPalette::Text)); }

int CViewStyleDlg::DefaultBackColor() { return ToColorRef(QApplication::palette().color(QPalette::Base)); }

// Colours start from the palette and flags start at 0, so a key missing from the store leaves
// these values in place after LoadSettings.
CViewStyleDlg::CViewStyleDlg(QWidget* parent)
    : CSkinDialog(IDD, parent), m_clrTWText(DefaultTextColor()), m_clrTWBack(DefaultBackColor()),
      m_clrOWText(DefaultTextColor()), m_clrOWBack(DefaultBackColor()), m_clrUWText(DefaultTextColor()),
      m_clrUWBack(DefaultBackColor()) {
    setFixedSize(kViewStyleWidth, kViewStyleHeight);
    // Creates a checkbox at (x, y) in its parent's coordinates, 220 by 20, tagged with id for
    // later lookup.
    auto check = [](QWidget* parent, int id, const char* text, int x, int y) {
        auto* c = new QCheckBox(QString::fromLatin1(text), parent);
        SetCtrlId(c, id);
        c->setGeometry(x, y, 220, 20);
        return c;
    };
    // Creates a colour button at (x, y), 130 by 26, tagged with id so DoDataExchange can find it
    // through Picker.
    auto picker = [](QWidget* parent, int id, const char* text, int x, int y) {
        auto* p = new CColorPickerButton(QString::fromLatin1(text), parent);
        SetCtrlId(p, id);
        p->setGeometry(x, y, 130, 26);
        return p;
    };
    // Groups are inset 10 px inside the kLeft/kRight margins on both sides: width = 420 - kLeft -
    // kRight - 20.
    const int left = kLeft + 10, width = kViewStyleWidth - kLeft - kRight - 20;
    auto* folder = new QGroupBox(QStringLiteral("\"&Folder\" window"), this);
    folder->setGeometry(left, kTop + 6, width, 100);
    check(folder, IDC_TW_TRACK, "&Mouse hottrack", 14, 24);
    check(folder, IDC_TW_AUTOEXP, "&Auto-expand/Auto-collapse", 14, 56);
    // x = width - 144 leaves 14 px to the right of the 130-wide picker, the same inset the
    // checkboxes keep on the left.
    picker(folder, IDC_TW_BACK, "Back color", width - 144, 20);
    picker(folder, IDC_TW_TEXT, "Font color", width - 144, 54);
    auto* list = new QGroupBox(QStringLiteral("\"&URL List\" window"), this);
    list->setGeometry(left, kTop + 114, width, 100);
    check(list, IDC_UW_BOLD, "&Bold font on columns", 14, 24);
    // Created but hidden, so DoDataExchange still finds IDC_UW_TRACK and m_bUWMouseTrack passes
    // through unchanged.
    check(list, IDC_UW_TRACK, "Mouse hottrack", 14, 56)->hide();
    picker(list, IDC_UW_BACK, "Back color", width - 144, 20);
    picker(list, IDC_UW_TEXT, "Font color", width - 144, 54);
    // The other window and the list's background picture: kept, never shown.
    auto* other = new QGroupBox(QStringLiteral("Other window"), this);
    // Same rectangle as the URL list group; being hidden, the overlap never shows, while its
    // controls still carry the OW values through DoDataExchange.
    other->setGeometry(left, kTop + 114, width, 100);
    other->hide();
    check(other, IDC_OW_TRACK, "M&ouse hottrack", 14, 24);
    check(other, IDC_OW_AUTOEXP, "&Auto-expand/Auto-collapse", 14, 56);
    picker(other, IDC_OW_BACK, "Back color", width - 144, 20);
    picker(other, IDC_OW_TEXT, "Font color", width - 144, 54);
    // Must exist even hidden: UpdateBitmapControls and OnOK look it up and use it without a null
    // check.
    check(this, IDC_UW_BACKBMP, "Background picture", left, kTop + 222)->hide();
    auto* path = new QLineEdit(this);
    SetCtrlId(path, IDC_BMP_PATH);
    path->setGeometry(left, kTop + 244, width - 40, 22);
    path->hide();
    m_btnBrowse = new QPushButton(QStringLiteral("..."), this);
    SetCtrlId(m_btnBrowse, IDC_BROWSE);
    m_btnBrowse->setGeometry(left + width - 34, kTop + 243, 30, 24);
    m_btnBrowse->hide();
    connect(m_btnBrowse, &QPushButton::clicked, this, &CViewStyleDlg::OnBrowse);
    // Ticking or unticking the picture switch re-enables or disables the path field and the browse
    // button at once.
    connect(FindCtrlAs<QCheckBox>(this, IDC_UW_BACKBMP), &QCheckBox::clicked, this,
            &CViewStyleDlg::UpdateBitmapControls);

    // Bottom-row button, 84 by 26, at y = 330 - kBottom - 40; auto-default is off so only OK, made
    // default below, answers Enter.
    auto button = [this](int id, const char* text, int x) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetCtrlId(b, id);
        b->setGeometry(x, kViewStyleHeight - kBottom - 40, 84, 26);
        b->setAutoDefault(false);
        return b;
    };
    // OK sits at 420 - kRight - 188 and Cancel at 420 - kRight - 94, so OK ends 10 px before
    // Cancel begins.
    m_btnOK = button(platform::IDOK, "&Ok", kViewStyleWidth - kRight - 2 * 84 - 20);
    m_btnCancel = button(platform::IDCANCEL, "&Cancel", kViewStyleWidth - kRight - 84 - 10);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CViewStyleDlg::~CViewStyleDlg() = default;

// DoDataExchange skips any id for which this yields null.
CColorPickerButton* CViewStyleDlg::Picker(int id) const { return FindCtrlAs<CColorPickerButton>(this, id); }

// The title is set before the base OnCreate runs.
int CViewStyleDlg::OnCreate(int cx, int cy) {
    SetTitle(QStringLiteral("View style"));
    setWindowTitle(Title());
    return CSkinDialog::OnCreate(cx, cy);
}

// OK and Cancel get a 16 by 16 skin icon; Browse has bitmap 0 and gets only the face colour.
bool CViewStyleDlg::OnInitDialog() {
    const struct {
        QPushButton* button;
        int bitmap;
    } faces[] = {{m_btnOK, CSkinBitmaps::IDB_OK}, {m_btnCancel, CSkinBitmaps::IDB_CANCEL}, {m_btnBrowse, 0}};
    for (const auto& f : faces) {
        if (f.bitmap) {
            f.button->setIcon(QIcon(CSkinBitmaps::Load(f.bitmap)));
            f.button->setIconSize(QSize(16, 16));
        }
        QPalette pal = f.button->palette();
        pal.setColor(QPalette::Button, FaceColor());
        f.button->setPalette(pal);
    }
    // Must precede the base call, which shows the values, so the controls display the stored
    // settings rather than the constructor defaults.
    LoadSettings();
    return CSkinDialog::OnInitDialog();   // shows the values
}

void CViewStyleDlg::LoadSettings() {
    const platform::SettingsStore& s = platform::SettingsStore::instance();
    m_strBmpPath = s.GetProfileString(m_strSection, QStringLiteral("TXBBmpPath"), QString());
    // Each member's current value is passed as the default, so a missing key keeps what the
    // constructor set.
    for (const IntValue& v : kInts) this->*v.member = s.GetProfileInt(m_strSection, QString::fromLatin1(v.name), this->*v.member);
}

// All fourteen values are written every time, changed or not.
void CViewStyleDlg::SaveSettings() {
    platform::SettingsStore& s = platform::SettingsStore::instance();
    s.WriteProfileString(m_strSection, QStringLiteral("TXBBmpPath"), m_strBmpPath);
    for (const IntValue& v : kInts) s.WriteProfileInt(m_strSection, QString::fromLatin1(v.name), this->*v.member);
}

// The direction follows m_bSaveAndValidate: when saving, the pickers' colours are read into the
// members; otherwise the members' colours are set on the pickers.
void CViewStyleDlg::DoDataExchange(uikit::CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    pDX->Text(IDC_BMP_PATH, m_strBmpPath);
    const struct {
        int id;
        int* value;
    } checks[] = {{IDC_OW_AUTOEXP, &m_bOWAtuoExpCol}, {IDC_OW_TRACK, &m_bOWMouseTrack}, {IDC_TW_AUTOEXP, &m_bTWAutoExpCol},
                  {IDC_TW_TRACK, &m_bTWMouseTrack},   {IDC_UW_BACKBMP, &m_bUWBackBmp},  {IDC_UW_BOLD, &m_bUWBoldText},
                  {IDC_UW_TRACK, &m_bUWMouseTrack}};
    for (const auto& c : checks) pDX->Check(c.id, *c.value);
    const struct {
        int id;
        int* value;
    } colours[] = {{IDC_TW_TEXT, &m_clrTWText}, {IDC_TW_BACK, &m_clrTWBack}, {IDC_OW_TEXT, &m_clrOWText},
                   {IDC_OW_BACK, &m_clrOWBack}, {IDC_UW_TEXT, &m_clrUWText}, {IDC_UW_BACK, &m_clrUWBack}};
    for (const auto& c : colours) {
        CColorPickerButton* p = Picker(c.id);
        // A picker not found by id is left out rather than dereferenced.
        if (!p) continue;
        if (pDX->m_bSaveAndValidate) *c.value = ToColorRef(p->GetColor());
        else p->SetColor(FromColorRef(*c.value));
    }
}

// The enabled state of the picture controls is refreshed on every show or hide, after the base
// handler runs.
void CViewStyleDlg::OnShowWindow(bool show) {
    CSkinDialog::OnShowWindow(show);
    UpdateBitmapControls();
}

void CViewStyleDlg::UpdateBitmapControls() {
    // The path field and the browse button are enabled only while the picture switch is ticked.
    const bool on = FindCtrlAs<QCheckBox>(this, IDC_UW_BACKBMP)->isChecked();
    uikit::FindCtrl(this, IDC_BMP_PATH)->setEnabled(on);
    m_btnBrowse->setEnabled(on);
}

void CViewStyleDlg::OnBrowse() {
    const QString path = platform::TxGetOpenFileName(this, QStringLiteral("Open"), QStringLiteral("*.bmp"),
                                                     QStringLiteral("Bitmap File(*.bmp)"));
    // An empty result means the user closed the file dialog; the current path stays.
    if (path.isEmpty()) return;
    // Setting both the member and the field keeps them in step, so the later UpdateData(true)
    // reads back the same path.
    m_strBmpPath = path;
    FindCtrlAs<QLineEdit>(this, IDC_BMP_PATH)->setText(path);
}

void CViewStyleDlg::OnOK() {
    // If the exchange fails, the dialog stays open and nothing is saved or applied.
    if (!UpdateData(true)) return;
    // The picture switch is never shown, so only a user who can see it is asked for a file.
    auto* backBmp = FindCtrlAs<QCheckBox>(this, IDC_UW_BACKBMP);
    if (m_bUWBackBmp && m_strBmpPath.isEmpty() && backBmp->isVisibleTo(this)) {
        platform::TxMessageBox(QStringLiteral("Please select a bitmap file!"), QStringLiteral("Tavlex"),
                               platform::MB_OK, this);
        return;
    }
    // Save, then apply, then close; a request for a picture file returns before any of these.
    SaveSettings();
    ApplyTo(GetFolderTreeView(), GetTavlexView());
    EndDialog(platform::IDOK);
}

void CViewStyleDlg::ApplyTo(CKVDBTreeView* tree, CKVListView* list) const {
    // Only six values reach the views: tree and list colours, tree hot tracking and the bold
    // header. The OW values, auto-expand, list hot tracking and the picture are only stored.
    ApplyStyle({m_clrTWText, m_clrTWBack, m_clrUWText, m_clrUWBack, m_bTWMouseTrack != 0, m_bUWBoldText != 0}, tree,
               list);
}

// Either view may be null, and its part is then skipped.
void CViewStyleDlg::ApplyStyle(const Style& style, CKVDBTreeView* tree, CKVListView* list) {
    if (tree) {
        tree->SetTreeColors(FromColorRef(style.clrTWText), FromColorRef(style.clrTWBack));
        tree->SetMouseTrack(style.twMouseTrack);
    }
    if (list) {
        list->SetListColors(FromColorRef(style.clrUWText), FromColorRef(style.clrUWBack));
        list->SetHeaderBold(style.uwBoldText);
    }
}

void CViewStyleDlg::LoadViewStyles(CKVDBTreeView* tree, CKVListView* list) {
    const platform::SettingsStore& s = platform::SettingsStore::instance();
    // Reads the fixed kSection, not a dialog's m_strSection, using the same palette and zero
    // defaults as the constructor.
    const QString section = QString::fromLatin1(kSection);
    auto value = [&](const char* name, int def) { return s.GetProfileInt(section, QString::fromLatin1(name), def); };
    const int text = DefaultTextColor(), back = DefaultBackColor();
    ApplyStyle({value("clrTWText", text), value("clrTWBack", back), value("clrUWText", text), value("clrUWBack", back),
                value("TWMouseTrack", 0) != 0, value("UWBoldText", 0) != 0},
               tree, list);
}
