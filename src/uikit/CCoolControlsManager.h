#pragma once
// Gives the standard controls of every dialog a flat look: thin flat
// borders while the mouse is elsewhere and the control has no focus, the
// usual raised or sunken borders while it is hot or focused. It works from
// outside the controls: an application-wide event filter catches each
// dialog as it is first polished, and each managed control is drawn through
// the flat-look style.

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace uikit {

class CFlatLookStyle;

class CCoolControlsManager : public QObject {
    Q_OBJECT
public:
    // Kinds of managed controls.
    enum Kind {
        KindNone = 0, KindPlainBorder, KindPushButton, KindCheckBox, KindRadioButton, KindCombo, KindEdit,
        KindSpin, KindScrollBar, KindTrackBar, KindDatePicker, KindHeader, KindToolBar, KindTabControl
    };

    CCoolControlsManager();
    ~CCoolControlsManager() override;

    // threadId -1: the calling thread (the only one with widgets here).
    // dialogsOnly: only controls of dialogs; otherwise every child control.
    void InstallHook(int threadId = -1, bool dialogsOnly = true);
    void UninstallHook(int threadId = -1);
    bool IsHookInstalled() const { return m_hooked; }
    bool IsDialogsOnly() const { return m_dialogsOnly; }

    // Manages one control; false when its class or style has no kind.
    bool AddControl(QWidget* w, const char* className = nullptr);
    bool RemoveControl(QWidget* w);
    void RemoveControls(QWidget* parent);
    void AddDialog(QWidget* dialog);
    void RemoveDialog(QWidget* dialog);

    bool IsManaged(const QWidget* w) const { return m_controls.contains(w); }
    bool IsDialogManaged(const QWidget* w) const { return m_dialogs.contains(w); }
    int ControlCount() const { return int(m_controls.size()); }
    // The kind a control would get.
    static Kind KindOf(const QWidget* w, const char* className = nullptr);

    CFlatLookStyle* Style() const { return m_style; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void initDialog(QWidget* dialog);
    void addChildren(QWidget* parent);

    struct Control {
        QPointer<QWidget> widget;
        Kind kind = KindNone;
        bool hadHover = false;
    };
    QHash<const QWidget*, Control> m_controls;
    QHash<const QWidget*, QPointer<QWidget>> m_dialogs;
    CFlatLookStyle* m_style = nullptr;
    bool m_hooked = false;
    bool m_dialogsOnly = true;
};

// The program-wide instance.
CCoolControlsManager& GetCoolControlsManager();

} // namespace uikit

using uikit::GetCoolControlsManager;
