#pragma once
// The one table of the main window's commands: every command id with its
// menu text, prompt ("status text\ntool tip"), accelerators, handler and
// enable rule. Menus, tool bars, the tray menu and the accelerators are built
// from its actions; the update pass applies the enable and check rules.
// A command without a handler stays disabled.
//
// The states are refreshed in one way only: whatever a rule depends on
// (the open file, the selections, the focus, the checks, a command that ran)
// asks for a pass with RequestUpdate, and one pass runs on the next turn of
// the event loop however many asked; a watched menu runs one as it opens.
// The table asks after every command it runs; the main frame asks for what
// its panes tell (CMainFrame::WatchPane) and for focus changes.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace shell {

// Enable rules of the commands.
enum class CmdRule {
    Always,         // enabled whenever a handler exists
    Item,           // a file node or a folder is selected
    ItemW,          // ... and the current file is writable
    Folder,         // a folder is selected
    FolderW,
    FolderOrFile,   // a folder or a file node is selected
    FolderOrFileW,
    Rows,           // the bookmark list has selected rows
    RowsW,
    Checking,       // check threads are running
    Focus,          // Delete, Property, Move: by the pane with the focus
    FocusRename,    // Rename: the focus rule's rename form
    MainHidden,     // the main window is hidden
    ListActive,     // the bookmark list is the active view
    Custom,         // a rule that the command's owner sets
    ListDetails     // the bookmark list is in details mode
};

struct CommandDef {
    int id;
    const char* text;    // menu text
    const char* prompt;  // status text, "\n", tool tip
    CmdRule rule;
    const char* keys;    // accelerators, ";"-separated, or nullptr
};

// What the enable rules ask; the panes fill these in. Unset questions answer false.
struct CommandConditions {
    std::function<bool()> folderSelected;
    std::function<bool()> fileSelected;
    std::function<bool()> itemSelected;
    std::function<bool()> rowsSelected;
    std::function<bool()> writable;
    std::function<bool()> checking;
    std::function<bool()> focusOnTree;
    std::function<bool()> focusOnList;
    std::function<bool()> listInDetails;
    std::function<bool()> listActive;
    std::function<bool()> mainHidden;

    // The answer to one of the questions above (false when it is unset).
    // Within an update pass each question is asked once, however many rules
    // ask it.
    bool Ask(const std::function<bool()>& question) const;

private:
    friend class CommandTable;
    bool m_inPass = false;
    mutable std::vector<std::pair<const std::function<bool()>*, bool>> m_answers;
};

class CommandTable : public QObject {
    Q_OBJECT
public:
    explicit CommandTable(QObject* parent = nullptr);
    ~CommandTable() override;

    // Every definition of the table, in table order.
    static const QList<CommandDef>& Definitions();
    static const CommandDef* Def(int id);
    static QString StatusText(const QString& prompt);
    static QString ToolTipText(const QString& prompt);
    // Whether commands of the rule change the current file (they need it writable).
    static bool ChangesFile(CmdRule rule);

    QList<int> Ids() const { return m_order; }
    bool Contains(int id) const { return m_entries.contains(id); }
    QAction* Action(int id) const;

    void SetHandler(int id, std::function<void()> handler);
    bool HasHandler(int id) const;
    // Replaces the table's rule for the command (and sets the rule of a Custom one).
    void SetEnableRule(int id, std::function<bool()> rule);
    // Check mark rule; radio draws the mark as a dot.
    void SetCheckRule(int id, std::function<bool()> rule, bool radio = false);
    // Ties the commands into one set of radio items: checking one unchecks the others.
    void SetRadioGroup(const QList<int>& ids);

    CommandConditions& Conditions() { return m_cond; }

    // Runs the command when it has a handler and its rule enables it.
    bool Execute(int id);
    // Whether the rules enable, and check, the command now.
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;

    // Asks for one update pass on the next turn of the event loop; the
    // requests made before it runs are answered by that one pass.
    void RequestUpdate();
    bool IsUpdatePending() const { return m_updatePending; }
    // Asks for a pass whenever sender emits signal.
    template <typename Sender, typename Signal>
    void UpdateOn(const Sender* sender, Signal signal) {
        if (sender) connect(sender, signal, this, &CommandTable::RequestUpdate, Qt::UniqueConnection);
    }
    // A pass runs as the menu opens: what it shows is right at that moment,
    // also for a state with no signal of its own (a file's mode changed by
    // another program).
    void WatchMenu(QMenu* menu);
    // The one update pass over every command, now; it answers the requests
    // made so far (the one they asked for does not run again). A watched
    // menu opening, an accelerator and the tray menu run it before they
    // show or act.
    void UpdatePass();

signals:
    void executed(int id);
    // An update pass has run.
    void updated();

protected:
    // A key that may be an accelerator runs the waiting pass first: a key
    // pressed right after a change finds its command's state right.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        const CommandDef* def = nullptr;
        QAction* action = nullptr;
        std::function<void()> handler;
        std::function<bool()> enable;
        std::function<bool()> check;
    };
    bool evalRule(const Entry& e) const;
    bool ask(const std::function<bool()>& f) const { return m_cond.Ask(f); }

    QHash<int, Entry> m_entries;
    QList<int> m_order;
    CommandConditions m_cond;
    bool m_updatePending = false;
    bool m_inUpdate = false;
};

} // namespace shell
