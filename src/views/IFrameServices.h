#pragma once
// What the panes of this folder need from the main window and the folder
// tree without knowing them: the caption bar, the status bar and its modes,
// the preview switch, and the current file's gates. The shell installs the
// real one; until then every question gets the answer of a program without
// a main window.
#include <QString>

#include <functional>

class CQDDBConnect;

// What a long piece of work, done in steps, shows between its steps.
struct StepProgress {
    QString path, folder, item;   // the three lines of the progress dialog
    unsigned long done = 0;
    unsigned long total = 0;
};

class IFrameServices {
public:
    // Status-bar modes of the main window.
    enum : int { StatusText = 1, StatusProgress = 2 };

    virtual ~IFrameServices() = default;

    // Main window.
    virtual void SetCaptionText(const QString& text) {}
    virtual int GetStatusMode() const { return 0; }
    virtual void SetStatusMode(int mode, bool checkAnimation) {}
    virtual bool GetCheckAnimation() const { return false; }
    virtual void SetStatusText(const QString& text) {}
    virtual void SetStatusTexts(const QString& counts, const QString& path) {}
    virtual void SetProgressText(const QString& text) {}
    virtual void SetProgressPos(int percent) {}
    virtual bool IsPreviewShown() const { return false; }

    // Folder tree and current file.
    virtual CQDDBConnect* GetConnection() const { return nullptr; }
    virtual QString GetSelectedFolderPath() const { return QString(); }
    virtual bool HasSelectedItem() const { return false; }
    virtual bool IsCurFileReadOnly() const { return false; }
    // For a write the user starts now: false for a read-only file, and for
    // one a task holds (the user is told).
    virtual bool CanWriteCurFile() { return !IsCurFileReadOnly(); }
    // False refuses the change.
    virtual bool CheckModifyPassword() { return true; }

    // Long work: runs step until it returns false. When the work outlasts
    // its first step, the rest runs under a progress dialog with Cancel and
    // the window goes on answering between steps. False: cancelled (the
    // steps done stay done). Without a main window every step runs at once.
    virtual bool RunSteps(const std::function<bool(StepProgress&)>& step);
};

// The services in force; never null.
IFrameServices& FrameServices();
// nullptr restores the answers of a program without a main window.
void SetFrameServices(IFrameServices* services);
