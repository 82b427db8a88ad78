/*
 * Runs xdg-mime in the background and turns its answer into the default http handler's command.
 * Start launches the process and routes its end, or a failed start, to finish. finish acts only
 * once: it keeps the command only after a normal exit with code 0, and emits done either way.
 * Command lets a caller block on the same process instead.
 */
#include "util/CDefaultBrowserQuery.h"

#include "util/DefaultBrowser.h"

#include <QProcess>
#include <QStandardPaths>

CDefaultBrowserQuery::CDefaultBrowserQuery(QObject* parent) : QObject(parent) {}

CDefaultBrowserQuery::~CDefaultBrowserQuery() {
    // Killing the process ends it: that answer is heard by no one, whose
    // owner may already be half destroyed.
    if (m_process) m_process->disconnect(this);
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void CDefaultBrowserQuery::Start() {
    // With no xdg-mime on the path, the query ends at once with an empty command.
    if (m_process || m_bDone) return;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        finish();
        return;
    }
    m_process = new QProcess(this);
    connect(m_process, &QProcess::finished, this, &CDefaultBrowserQuery::finish);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) finish();
    });
    m_process->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/http")});
}

QString CDefaultBrowserQuery::Command() {
    if (!m_bDone) {
        Start();
        if (m_process && !m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
        // If the finished signal already ran finish during the wait, this returns at once through
        // m_bDone. After a kill, the abnormal exit leaves the command empty.
        finish();
    }
    return m_strCommand;
}

void CDefaultBrowserQuery::finish() {
    if (m_bDone) return;
    m_bDone = true;
    if (m_process && m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::NormalExit &&
        m_process->exitCode() == 0)
        m_strCommand = DefaultHttpHandlerFromId(QString::fromUtf8(m_process->readAllStandardOutput()).trimmed());
    emit done(m_strCommand);
}
