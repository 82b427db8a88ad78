#pragma once
// What the panes of this folder need from the main window and the folder
// tree without knowing them: the caption bar, the status bar and its modes,
// the preview switch, and the current file's gates. The shell installs the
// real one; until then every question gets the answer of a program without
// a main window.
#include <QString>

class CQDDBConnect;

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
    // False refuses the change.
    virtual bool CheckModifyPassword() { return true; }
};

// The services in force; never null.
IFrameServices& FrameServices();
// nullptr restores the answers of a program without a main window.
void SetFrameServices(IFrameServices* services);
