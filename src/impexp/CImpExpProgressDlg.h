#pragma once
// "Please wait...": the modal dialog that runs one import, export or
// compress task. A 300 ms timer starts the task inside the dialog's modal
// loop; the task shows its path, folder and current item and moves the bar;
// Cancel sets the task's abort flag, and the dialog ends once the task has
// returned. The dialog always ends with IDCANCEL.

#include "uikit/CSkinDialog.h"
#include "platform/TimeBudgets.h"

#include <functional>

class CImpExpTask;
class CTextProgressCtrl;
class QLabel;
class QPushButton;

class CImpExpProgressDlg : public uikit::CSkinDialog {
    Q_OBJECT
public:
    enum : int { IDD = 8194 };
    enum : int {
        IDC_PROGRESS = 1101, IDC_PATH_CAPTION = 1104, IDC_PATH = 1105, IDC_FOLDER_CAPTION = 1106,
        IDC_FOLDER = 1107, IDC_ITEM_CAPTION = 1108, IDC_ITEM = 1109
    };
    explicit CImpExpProgressDlg(QWidget* parent = nullptr);
    ~CImpExpProgressDlg() override;

    void SetTask(CImpExpTask* task) { m_pTask = task; }
    // Long work that is no import, export or compress (steps of the runner)
    // runs in place of a task: run is called as a task's Run would be, on the
    // main window's tree, and asks IsCancelled between its steps.
    void SetWork(std::function<void()> run) { m_work = std::move(run); }
    bool IsCancelled() const { return m_bCancelled; }
    // The wait before the task starts (TimeBudget::kDialogDelayMs unless set).
    void SetStartDelay(int ms) { m_nStartDelayMs = ms; }
    CImpExpTask* GetTask() const { return m_pTask; }
    // Count the files of the pattern below the task's path before running.
    void SetCountFirst(bool countFirst, const QString& pattern = QStringLiteral("*.url"));

    void SetProgressText(const QString& path, const QString& folder, const QString& item);
    void SetTotal(unsigned long total) { m_nTotal = total; }
    unsigned long GetTotal() const { return m_nTotal; }
    void SetProgress(unsigned long done);
    void EnableCancel(bool enable);
    // A null caption keeps the one there; a folder caption replaces the item caption too.
    void SetCaptions(const QString& pathCaption, const QString& folderCaption = QString(),
                     const QString& itemCaption = QString());

    void RunTask();
    void CountFilesAndRun();

    // The bar position for a count: done * 100 / total, 0 for a total of 0.
    static int ProgressPos(unsigned long done, unsigned long total);
    // The text with its middle cut out when longer than keep characters at
    // each end (an ellipsis stands between); the longest tool tip shown.
    static QString CutText(const QString& text, int keep);
    static constexpr int kMaxTipChars = 1024;

    // The controls, for tests.
    CTextProgressCtrl* ProgressBar() const { return m_progress; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    bool HasRunTask() const { return m_bRan; }
    bool IsCounting() const { return m_bCounting; }
    int TextUpdates() const { return m_nTextUpdates; }

protected:
    int OnCreate(int cx, int cy) override;
    bool OnInitDialog() override;
    int m_nStartDelayMs = TimeBudget::kDialogDelayMs;
    void DoDataExchange(uikit::CDataExchange* pDX) override;
    void OnCancel() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void setValue(QLabel* label, const QString& text);

    CTextProgressCtrl* m_progress;
    QPushButton* m_btnCancel;
    QPushButton* m_btnOk;
    QLabel* m_pathValue;
    QLabel* m_folderValue;
    QLabel* m_itemValue;
    QString m_strPathCaption = QStringLiteral("Directory:");
    QString m_strFolderCaption = QStringLiteral("Folder:");
    QString m_strItemCaption = QStringLiteral("Progress:");
    CImpExpTask* m_pTask = nullptr;
    std::function<void()> m_work;
    bool m_bCancelled = false;
    bool m_bCountFirst = false;
    bool m_bCounting = false;
    QString m_strCountPattern = QStringLiteral("*.url");
    unsigned long m_nTotal = 1;
    int m_nTimerId = -1;
    bool m_bRunning = false;
    bool m_bRan = false;
    int m_nTextUpdates = 0;
};
