#pragma once
// The common body of the import and export commands: the modification-
// password gate (imports), the file-or-directory chooser, the progress
// dialog running the task on the folder tree's selected item, the locking
// of the tree and list while an import runs, and afterwards the reload of
// the list, the change counter (only when the import wrote something) and
// the task's error message, if it has one. Cancel stays silent.

#include <QString>

#include <functional>

class CImpExpDirDlg;
class CImpExpProgressDlg;
class CImpExpTask;

struct ImpExpCommandSpec {
    enum Lock { LockNothing, LockList, LockTreeAndList };
    bool gate = false;          // pass the modification-password gate first
    bool exportMode = true;     // the chooser's mode
    bool dirMode = false;       // a directory, not a file
    QString title;              // the chooser's title; empty: no chooser
    QString pattern = QStringLiteral("*.*");
    bool showSubdir = false;
    bool countFirst = false;    // count the pattern's files below the path first
    QString countPattern = QStringLiteral("*.url");
    Lock lock = LockNothing;
    bool refreshAfter = false;  // reload the list and raise the change counter afterwards

    // An import from a file: past the gate, the tree and list locked, the
    // list reloaded afterwards.
    static ImpExpCommandSpec Import(const char* title, const char* pattern);
    // An export to a file, or to a directory.
    static ImpExpCommandSpec ExportFile(const char* title, const char* pattern);
    static ImpExpCommandSpec ExportDir(const char* title);
};

class CImpExpCommand {
public:
    // After the chooser's OK and before the task runs: the command's own
    // dialog (CSV columns); false ends the command.
    using BeforeRun = std::function<bool(CImpExpDirDlg& chooser, CImpExpTask& task)>;

    // Runs the task under the spec; false when the gate or the chooser ended
    // the command before the task ran.
    static bool Run(const ImpExpCommandSpec& spec, CImpExpTask& task, const BeforeRun& beforeRun = {});
    // Binds the task to the tree's selection and runs it in a progress
    // dialog (with its path caption when given); the last steps of Run.
    static void RunTaskDialog(const ImpExpCommandSpec& spec, CImpExpTask& task,
                              const QString& pathCaption = QString());
    // Shows the task's error text, when it has one.
    static void ReportError(const CImpExpTask& task);
};
