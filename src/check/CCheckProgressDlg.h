#pragma once
// "Check progress": the running checks, the counts of waiting and running
// checks, the scheduler's state and a scrolling graph of completions,
// refreshed once a second from the progress snapshot on the UI thread. Its
// buttons run the main window's commands to suspend or continue, show the
// check log and clear the queue.

#include "uikit/CSkinDialog.h"
#include "uikit/CommandIds.h"

#include <functional>

class CCheckProgress;
class CFlatListCtrl;
class CScrollGraphCtrl;
class QLabel;
class QPushButton;
class QTimer;

class CCheckProgressDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 8210, IDC_SUSPEND = 1204, IDC_VIEW_LOG = 1205, IDC_PROGRESS_LIST = 1206, IDC_GRAPH_PLACE = 1207,
        IDC_WAITING = 1208, IDC_CHECKING = 1209, IDC_CLEAR_QUEUE = 1210, IDC_STATUS = 1211, IDC_GRAPH = 100
    };
    static constexpr int kRefreshMs = 1000;

    explicit CCheckProgressDlg(QWidget* parent = nullptr);
    ~CCheckProgressDlg() override;

    // Whether checking is suspended (the folder tree's switch); unset: never.
    void SetSuspendQuery(std::function<bool()> query) { m_isSuspended = std::move(query); }
    // The snapshot shown (the program's one by default).
    void SetProgress(CCheckProgress* progress) { m_progress = progress; }

    void InitProgressList();
    void UpdateSuspendState();
    // One refresh pass: list, graph and counts.
    void Refresh();
    bool DestroyWindow() override;

    CFlatListCtrl* ProgressList() const { return m_list; }
    CScrollGraphCtrl* Graph() const { return m_graph; }
    bool IsRefreshing() const;

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;

private:
    QPushButton* button(int id, const char* text, int x, int y, int w);

    QPushButton* m_btnSuspend = nullptr;
    QPushButton* m_btnViewLog = nullptr;
    QPushButton* m_btnClearQueue = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnExit = nullptr;
    CFlatListCtrl* m_list = nullptr;
    CScrollGraphCtrl* m_graph = nullptr;
    QLabel* m_graphPlace = nullptr;
    QLabel* m_checking = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_waiting = nullptr;
    QTimer* m_refresh = nullptr;
    int m_nPrevCompleted = -1;
    std::function<bool()> m_isSuspended;
    CCheckProgress* m_progress;
};
