#pragma once
// One run of checks: from the first check the scheduler starts until its
// queue is empty and no check runs. A site that could not be reached (no
// connection, no name) is judged only once the run shows whether the network
// works: at the first answer any check of the run gets, such failures are
// invalid after all and their failure actions run; when the run ends without
// a single answer, the network was down, and they keep their verdicts and
// marks with the reason in the URL Log. That the network was down, and that
// sites asked to be checked later, is each said once for the run.

#include "check/CUrlCheckItem.h"
#include "check/UrlActionSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <mutex>

class CCheckStore;
class IUrlActionSink;

class CCheckRun {
public:
    using SayFunction = std::function<void(const QString& text)>;

    // A failed check of a site out of reach, waiting for the run's verdict.
    struct Parked {
        quint64 ticket = 0;
        CUrlCheckItem loaded;   // the row as the claim read it
        CUrlCheckItem result;   // judged invalid, as the check found it
        UrlActionSettings actions;
        IUrlActionSink* sink = nullptr;
        QString checkTime;
    };

    explicit CCheckRun(CCheckStore* store);
    ~CCheckRun();   // Abandon

    // How the run says that the network was down (default: a message box).
    void SetSay(SayFunction say) { m_say = std::move(say); }

    // A check of the run got an answer from a server.
    void NoteAnswer();
    // The check found the network down (the proxy, no route): said once.
    void NoteNetworkDown();
    // The site asked to be checked later (429, 503 with Retry-After): said once.
    void NoteTryLater();
    // Keeps the failure until the run knows; false when the run has had an
    // answer already (or was abandoned), and the caller judges it itself.
    bool Park(Parked parked);
    // The run is over: what is parked keeps its verdict.
    void End();
    // The checks were stopped: what is parked only ends its claim.
    void Abandon();

    int ParkedCount() const;
    // The message said when the network was down.
    static QString NetworkDownText();
    static QString TryLaterText();

private:
    void sayOnceLocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_lock;
    CCheckStore* m_store;
    QList<Parked> m_parked;
    bool m_bAnswered = false;
    bool m_bSaid = false;
    bool m_bSaidLater = false;
    bool m_bClosed = false;
    SayFunction m_say;
};
