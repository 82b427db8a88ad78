/*
 * Parks the failures of unreachable sites during one run until it is known whether the network
 * works. NoteAnswer saves them as invalid and runs their failure actions, End saves them with
 * their verdicts kept, and Abandon only releases their claims. One mutex guards the list and the
 * said-once flags.
 */
#include "check/CCheckRun.h"

#include "check/CCheckStore.h"
#include "check/CUiPost.h"
#include "check/CUrlChecker.h"

CCheckRun::CCheckRun(CCheckStore* store) : m_store(store), m_say([](const QString& text) { CUiPost::MessageBox(text); }) {}

CCheckRun::~CCheckRun() { Abandon(); }

QString CCheckRun::NetworkDownText() {
    return QStringLiteral("The network could not be reached: no bookmark of this check was judged, "
                          "and every verdict stays as it was.");
}

void CCheckRun::sayOnceLocked(std::unique_lock<std::mutex>& lock) {
    if (m_bSaid) return;
    m_bSaid = true;
    // The flag is set before the lock is dropped, so a second caller returns at once; the say
    // function, a message box by default, runs unlocked.
    SayFunction say = m_say;
    lock.unlock();
    if (say) say(NetworkDownText());
    lock.lock();
}

void CCheckRun::NoteAnswer() {
    QList<Parked> judged;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bAnswered = true;
        // Once answered, Park refuses more, so this list is the last; the saves and actions run
        // outside the lock.
        judged.swap(m_parked);
    }
    // The network works: these sites were out of reach themselves.
    for (Parked& p : judged) {
        if (m_store) m_store->SaveResult(p.ticket, p.loaded, p.result, false, p.checkTime);
        if (p.sink) CUrlChecker::RunFailureActions(p.actions, p.result.url_address, p.result.url_dologs, *p.sink);
    }
}

QString CCheckRun::TryLaterText() {
    return QStringLiteral("Some sites asked to be checked later (too many requests, or temporarily overloaded): "
                          "their bookmarks keep the verdicts they had.");
}

void CCheckRun::NoteTryLater() {
    SayFunction say;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_bSaidLater) return;
        m_bSaidLater = true;
        say = m_say;
    }
    if (say) say(TryLaterText());
}

void CCheckRun::NoteNetworkDown() {
    std::unique_lock<std::mutex> g(m_lock);
    sayOnceLocked(g);
}

bool CCheckRun::Park(Parked parked) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_bAnswered || m_bClosed) return false;
    m_parked.append(std::move(parked));
    return true;
}

void CCheckRun::End() {
    std::unique_lock<std::mutex> g(m_lock);
    // A run with nothing parked says nothing about the network.
    if (m_parked.isEmpty()) return;
    QList<Parked> kept;
    kept.swap(m_parked);
    for (Parked& p : kept) {
        CUrlCheckItem r = p.result;
        // With keepVerdict on a failed check, the write leaves validity and the update flag as
        // they were, and records the reason, check time and end of the claim.
        r.keepVerdict = true;
        r.url_dologs = CUrlChecker::NetworkDownReason(QStringLiteral("no site of this check answered"));
        if (m_store) m_store->SaveResult(p.ticket, p.loaded, r, false, p.checkTime);
    }
    sayOnceLocked(g);
}

void CCheckRun::Abandon() {
    QList<Parked> dropped;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bClosed = true;
        dropped.swap(m_parked);
    }
    // No result is written for a stopped check; only the ticket is released.
    for (const Parked& p : dropped)
        if (m_store) m_store->Release(p.ticket);
}

int CCheckRun::ParkedCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_parked.size());
}
