#pragma once
// A plain main window that stands until the real frame is built: shows the
// open bookmark files and asks before the program ends.

#include <QMainWindow>

class QLabel;
class CTavlexApp;

class CInterimMainWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CInterimMainWnd(CTavlexApp& app);
    void ShowOpenFiles(const QStringList& files, const QString& current);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTavlexApp& m_app;
    QLabel* m_files;
};
