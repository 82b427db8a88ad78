#pragma once
// Joins the bookmark list to the main window: puts the list in its pane,
// answers the list's questions about the caption, the status bar and the
// current file, builds the list's context menu from the command table and
// registers the list's commands there.
#include "views/IFrameServices.h"

#include <functional>

class CTavlexView;
class QMenu;
class QWidget;

namespace shell {

class CMainFrame;
class CommandTable;

class CFrameServices : public IFrameServices {
public:
    explicit CFrameServices(CMainFrame* frame);
    ~CFrameServices() override;

    // Makes the list, puts it in the frame and installs the services; the
    // frame owns both afterwards.
    static CTavlexView* Install(CMainFrame* frame);
    static void RegisterListCommands(CommandTable& table, CTavlexView* list);
    // The folder tree's part: its menu, expansion and the "Go to" commands.
    static void RegisterTreeCommands(CommandTable& table);
    static void FillTreeMenu(CommandTable& table, QMenu& menu, unsigned menuId);
    // The context menu of the id, built from the table's actions; null for an unknown id.
    static QMenu* BuildContextMenu(CommandTable& table, int menuId, QWidget* parent);

    void SetCaptionText(const QString& text) override;
    int GetStatusMode() const override;
    void SetStatusMode(int mode, bool checkAnimation) override;
    bool GetCheckAnimation() const override;
    void SetStatusText(const QString& text) override;
    void SetStatusTexts(const QString& counts, const QString& path) override;
    void SetProgressText(const QString& text) override;
    void SetProgressPos(int percent) override;
    bool IsPreviewShown() const override;
    // Under the import framework's progress dialog (its start delay, Cancel).
    bool RunSteps(const std::function<bool(StepProgress&)>& step) override;

    CQDDBConnect* GetConnection() const override { return connection ? connection() : nullptr; }
    QString GetSelectedFolderPath() const override { return folderPath ? folderPath() : QString(); }
    bool HasSelectedItem() const override { return hasSelectedItem && hasSelectedItem(); }
    bool IsCurFileReadOnly() const override { return readOnly && readOnly(); }
    bool CanWriteCurFile() override { return canWrite ? canWrite() : !IsCurFileReadOnly(); }
    bool CheckModifyPassword() override { return !modifyGate || modifyGate(); }

    // Filled by the folder tree when it joins the frame.
    std::function<CQDDBConnect*()> connection;
    std::function<QString()> folderPath;
    std::function<bool()> hasSelectedItem;
    std::function<bool()> readOnly;
    std::function<bool()> canWrite;
    std::function<bool()> modifyGate;

    static CFrameServices* Instance();

private:
    CMainFrame* m_frame;
};

} // namespace shell
