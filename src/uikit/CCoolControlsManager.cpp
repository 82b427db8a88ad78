/*
 * Decides which widgets get the flat-look style and applies it from an application-wide event
 * filter installed by InstallHook. On each Polish event it either offers every child widget except
 * scroll bars or, in dialogs-only mode, takes a dialog with its descendant controls on the
 * dialog's first polish and afterwards any control whose dialog is managed. AddControl classifies
 * a widget with KindOf, records its hover attribute, sets the shared style and recurses into
 * scroll bars, headers, tab strips and tool bar buttons; RemoveControl undoes that. Both tables
 * drop an entry when its widget is destroyed.
 */
#include "uikit/CCoolControlsManager.h"
#include "uikit/CCachedScrollBar.h"
#include "uikit/CFlatLookStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <typeinfo>

namespace uikit {

CCoolControlsManager& GetCoolControlsManager() {
    // The function-local static makes first-use creation thread-safe.
    static CCoolControlsManager* instance = new CCoolControlsManager;   // lives to the end of the program
    return *instance;
}

CCoolControlsManager::CCoolControlsManager() : m_style(new CFlatLookStyle) {
    // Parenting makes the manager own the one style shared by all managed controls.
    m_style->setParent(this);
}

CCoolControlsManager::~CCoolControlsManager() {
    UninstallHook(-1);
    // Keys are copied first because RemoveControl and RemoveDialog erase from the tables being
    // walked; every control gets its hover attribute back.
    const QList<const QWidget*> keys = m_controls.keys();
    for (const QWidget* w : keys) RemoveControl(const_cast<QWidget*>(w));
    const QList<const QWidget*> dialogs = m_dialogs.keys();
    for (const QWidget* d : dialogs) RemoveDialog(const_cast<QWidget*>(d));
}

void CCoolControlsManager::InstallHook(int, bool dialogsOnly) {
    // The mode is updated on every call, even when the filter is already installed; the thread
    // argument is ignored, and nothing is installed before a QApplication exists.
    m_dialogsOnly = dialogsOnly;
    if (m_hooked || !qApp) return;
    qApp->installEventFilter(this);
    m_hooked = true;
}

void CCoolControlsManager::UninstallHook(int) {
    if (!m_hooked) return;
    if (qApp) qApp->removeEventFilter(this);
    m_hooked = false;
}

// The standard class a widget is exactly an object of, or "" for any other.
static QByteArray ExactClass(const QWidget* w) {
    // typeid of the dereferenced widget gives its dynamic type, so a subclass matches none of
    // these and gets an empty name.
    const std::type_info& t = typeid(*w);
    // Draws as the plain bar does, only keeps the drawing.
    if (t == typeid(CCachedScrollBar)) return QByteArrayLiteral("QScrollBar");
#define TX_CLASS(C) if (t == typeid(C)) return QByteArrayLiteral(#C);
    TX_CLASS(QPushButton) TX_CLASS(QCheckBox) TX_CLASS(QRadioButton) TX_CLASS(QComboBox) TX_CLASS(QLineEdit)
    TX_CLASS(QSpinBox) TX_CLASS(QDoubleSpinBox) TX_CLASS(QDateEdit) TX_CLASS(QTimeEdit) TX_CLASS(QDateTimeEdit)
    TX_CLASS(QScrollBar) TX_CLASS(QSlider) TX_CLASS(QListWidget) TX_CLASS(QListView) TX_CLASS(QTreeWidget)
    TX_CLASS(QTreeView) TX_CLASS(QTableWidget) TX_CLASS(QTableView) TX_CLASS(QPlainTextEdit) TX_CLASS(QTextEdit)
    TX_CLASS(QTextBrowser)
#undef TX_CLASS
    return QByteArray();
}

CCoolControlsManager::Kind CCoolControlsManager::KindOf(const QWidget* w, const char* className) {
    if (!w) return KindNone;
    // Headers, tab strips and tool bars are managed also when a subclass
    // draws their items: the borders stay the manager's.
    if (!className) {
        // A header view counts only while its sections are clickable.
        if (auto* h = qobject_cast<const QHeaderView*>(w)) return h->sectionsClickable() ? KindHeader : KindNone;
        if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QTabWidget*>(w)) return KindTabControl;
        if (qobject_cast<const QToolBar*>(w)) return KindToolBar;
        if (qobject_cast<const QToolButton*>(w) && qobject_cast<const QToolBar*>(w->parentWidget()))
            return KindToolBar;   // a button of a managed tool bar
    }
    // Other classes are compared exactly: a subclass paints itself (owner-drawn).
    const QByteArray cls = className ? QByteArray(className) : ExactClass(w);
    if (cls == "QPushButton") {
        // With a caller-given class name this cast and the ones below trust the name, so the
        // widget must really be of that class.
        auto* b = static_cast<const QPushButton*>(w);
        // Flat push buttons, and below frameless edits and views, get no kind and are left alone.
        return b->isFlat() ? KindNone : KindPushButton;
    }
    if (cls == "QCheckBox") return KindCheckBox;
    if (cls == "QRadioButton") return KindRadioButton;
    if (cls == "QComboBox") return KindCombo;
    if (cls == "QLineEdit") {
        auto* e = static_cast<const QLineEdit*>(w);
        // The edit of a combo box or spin box is drawn with its owner.
        if (qobject_cast<const QComboBox*>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
            return KindNone;
        return e->hasFrame() ? KindEdit : KindNone;
    }
    if (cls == "QSpinBox" || cls == "QDoubleSpinBox") return KindSpin;
    if (cls == "QDateEdit" || cls == "QTimeEdit" || cls == "QDateTimeEdit") return KindDatePicker;
    if (cls == "QScrollBar") return KindScrollBar;
    if (cls == "QSlider") return KindTrackBar;
    if (cls == "QListWidget" || cls == "QListView" || cls == "QTreeWidget" || cls == "QTreeView" ||
        cls == "QTableWidget" || cls == "QTableView" || cls == "QPlainTextEdit" || cls == "QTextEdit" ||
        cls == "QTextBrowser") {
        auto* area = static_cast<const QFrame*>(w);
        return area->frameShape() != QFrame::NoFrame ? KindPlainBorder : KindNone;
    }
    return KindNone;
}

bool CCoolControlsManager::AddControl(QWidget* w, const char* className) {
    // A widget already managed or of no kind is refused before anything about it changes; hover is
    // then turned on so the style receives hover state.
    if (!w || m_controls.contains(w)) return false;
    const Kind kind = KindOf(w, className);
    if (kind == KindNone) return false;
    Control c;
    c.widget = w;
    c.kind = kind;
    c.hadHover = w->testAttribute(Qt::WA_Hover);
    m_controls.insert(w, c);
    w->setAttribute(Qt::WA_Hover, true);
    w->setStyle(m_style);
    // A list's own scroll bars are flat too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        // These recursive calls do nothing for children already managed or of no kind, so
        // overlapping adds register each widget once.
        AddControl(area->horizontalScrollBar());
        AddControl(area->verticalScrollBar());
    }
    // A list's header, a tab widget's strip, a tool bar's buttons.
    if (auto* tree = qobject_cast<QTreeView*>(w)) AddControl(tree->header());
    if (auto* table = qobject_cast<QTableView*>(w)) AddControl(table->horizontalHeader());
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) AddControl(tabs->tabBar());
    if (kind == KindToolBar && qobject_cast<QToolBar*>(w))
        for (QToolButton* b : w->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) AddControl(b);
    // The raw pointer serves only as a key here; the entry is removed without touching the dying
    // widget.
    connect(w, &QObject::destroyed, this, [this, w] { m_controls.remove(w); });
    w->update();
    return true;
}

bool CCoolControlsManager::RemoveControl(QWidget* w) {
    auto it = m_controls.find(w);
    if (it == m_controls.end()) return false;
    // The QPointer is null once the widget is gone, and then only the entry is dropped; a live
    // widget has its style cleared and its old hover attribute restored.
    if (QWidget* live = it->widget.data()) {
        live->setStyle(nullptr);
        live->setAttribute(Qt::WA_Hover, it->hadHover);
        disconnect(live, &QObject::destroyed, this, nullptr);
        live->update();
    }
    m_controls.erase(it);
    return true;
}

void CCoolControlsManager::RemoveControls(QWidget* parent) {
    if (!parent) return;
    // findChildren searches all descendants, so managed controls in nested windows are released
    // too; the parent itself is not.
    for (QWidget* child : parent->findChildren<QWidget*>()) RemoveControl(child);
}

void CCoolControlsManager::addChildren(QWidget* parent) {
    // Depth-first over descendants, stopping at child windows and at nested dialogs.
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        // Nested dialogs are handled when they are polished themselves.
        if (qobject_cast<QDialog*>(w)) continue;
        AddControl(w);
        addChildren(w);
    }
}

void CCoolControlsManager::AddDialog(QWidget* dialog) {
    if (!dialog || m_dialogs.contains(dialog)) return;
    m_dialogs.insert(dialog, dialog);
    connect(dialog, &QObject::destroyed, this, [this, dialog] { m_dialogs.remove(dialog); });
}

void CCoolControlsManager::RemoveDialog(QWidget* dialog) {
    auto it = m_dialogs.find(dialog);
    if (it == m_dialogs.end()) return;
    if (QWidget* live = it->data()) disconnect(live, &QObject::destroyed, this, nullptr);
    m_dialogs.erase(it);
}

void CCoolControlsManager::initDialog(QWidget* dialog) {
    // A dialog is taken once; its controls are added before it is recorded.
    if (m_dialogs.contains(dialog)) return;
    addChildren(dialog);
    AddDialog(dialog);
}

// The dialog of a widget: itself or the window it sits in.
static QDialog* DialogOf(QWidget* w) {
    // Climbs to the nearest dialog but never past the first window, so a control in its own
    // top-level window has no owner dialog.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* d = qobject_cast<QDialog*>(p)) return d;
        if (p->isWindow()) break;
    }
    return nullptr;
}

bool CCoolControlsManager::eventFilter(QObject* watched, QEvent* e) {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
    case QEvent::Polish:
        if (m_dialogsOnly) {
            // A dialog is taken over when it is first polished, its controls
            // then; a control added later is taken when it is polished.
            if (qobject_cast<QDialog*>(w)) initDialog(w);
            else if (QDialog* d = DialogOf(w); d && m_dialogs.contains(d)) AddControl(w);
        } else if (w->parentWidget() && !qobject_cast<QScrollBar*>(w)) {
            // Scroll bars are skipped here; scroll areas bring their own through AddControl.
            AddControl(w);
        }
        break;
    default:
        break;
    }
    // The filter never consumes an event.
    return false;
}

} // namespace uikit
