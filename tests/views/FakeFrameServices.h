#pragma once
// Stands in for the main window and the folder tree in the view tests:
// records what the panes show and answers their questions from fields.
#include "views/IFrameServices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>

#include <functional>

class FakeFrameServices : public IFrameServices {
public:
    FakeFrameServices() { SetFrameServices(this); }
    ~FakeFrameServices() override { SetFrameServices(nullptr); }

    void SetCaptionText(const QString& text) override { caption = text; }
    int GetStatusMode() const override { return statusMode; }
    void SetStatusMode(int mode, bool) override {
        statusMode = mode;
        modes.append(mode);
    }
    void SetStatusText(const QString& text) override { statusTexts.append(text); }
    void SetStatusTexts(const QString& counts, const QString& path) override {
        paneCounts = counts;
        panePath = path;
    }
    void SetProgressText(const QString& text) override { progressText = text; }
    void SetProgressPos(int percent) override {
        progress.append(percent);
        if (onProgress) onProgress();   // where the real window handles waiting input
    }
    CQDDBConnect* GetConnection() const override { return connection; }
    QString GetSelectedFolderPath() const override { return folderPath; }
    bool HasSelectedItem() const override { return hasSelection; }
    bool IsCurFileReadOnly() const override { return readOnly; }
    bool CheckModifyPassword() override {
        ++gateAsked;
        return gateOpen;
    }
    // Long work: with maxSteps set, the user cancels after that many steps.
    // With letEventsIn, events (user input aside) are let in after each step,
    // as the real window does.
    bool RunSteps(const std::function<bool(StepProgress&)>& step) override {
        StepProgress p;
        for (int n = 0; maxSteps < 0 || n < maxSteps; ++n) {
            ++stepsRun;
            if (!step(p)) return true;
            if (letEventsIn) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return false;
    }

    QString caption, progressText, paneCounts, panePath, folderPath;
    QStringList statusTexts;
    QList<int> modes, progress;
    int statusMode = 1;
    CQDDBConnect* connection = nullptr;
    bool hasSelection = false, readOnly = false, gateOpen = true;
    int gateAsked = 0;
    int maxSteps = -1, stepsRun = 0;
    bool letEventsIn = false;
    std::function<void()> onProgress;
};
