#pragma once
// A plain main window that stands until the real frame is built: shows the
// open bookmark files and asks before the program ends.

#include <QMainWindow>
#include <QPointer>

class QLabel;
class CTavlexApp;

class CInterimMainWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CInterimMainWnd(CTavlexApp& app);
    void ShowOpenFiles(const QStringList& files, const QString& current);
    // The folder tree takes the place of the file list.
    void SetFolderTree(QWidget* tree) { setCentralWidget(tree); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTavlexApp& m_app;
    QPointer<QLabel> m_files;
};
