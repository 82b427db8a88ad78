#pragma once
// Asks the desktop for its default handler of http addresses without
// waiting: "xdg-mime query default x-scheme-handler/http" can take seconds,
// so a dialog starts the question when it opens and shows the answer when
// it comes.

#include <QObject>
#include <QString>

class QProcess;

class CDefaultBrowserQuery : public QObject {
    Q_OBJECT
public:
    explicit CDefaultBrowserQuery(QObject* parent = nullptr);
    ~CDefaultBrowserQuery() override;

    // Starts the question; a second call while it runs or after it ended does nothing.
    void Start();
    bool IsDone() const { return m_bDone; }
    // The handler's command, at most 512 characters, empty when there is none;
    // waits for the answer (at most about 5 s) when it has not come yet.
    QString Command();

signals:
    void done(const QString& command);

private:
    void finish();

    QProcess* m_process = nullptr;
    QString m_strCommand;
    bool m_bDone = false;
};
