#pragma once
// Checks one bookmarked page: requests it once over HTTP(S), decides whether
// it is reachable (status 200) and whether it changed since the last check
// (Last-Modified and length), reads the head facts of text pages and runs
// the bookmark's notification actions. One engine per check thread.

#include "check/UrlActionSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <chrono>

class IUrlActionSink;

class CUrlChecker {
public:
    // The engine's own result codes.
    enum : int {
        kCloseFailed = 600, kBadAddress = 601, kNoSession = 602, kNoConnection = 603, kRequestFailed = 604
    };

    // The parts of an address as the splitter gives them.
    struct AddressParts {
        QString scheme;   // "http" or "https", lower case
        QString server;   // host name, IPv6 literal in brackets
        QString object;   // path and query, beginning with "/"
        quint16 port = 80;
        bool explicitPort = false;
        QString userInfo;   // "user:password" as the address writes it, "" when none
        QString user;       // its parts, decoded
        QString password;
    };

    // Why a failed check failed, as far as the network goes.
    enum NetFailure {
        kNoNetFailure,     // the server answered, or the failure was the address's
        kNetworkDown,      // the proxy cannot be reached or refuses, or the machine has no route
        kConnectFailed,    // the site could not be reached or its name not resolved
    };

    CUrlChecker();
    virtual ~CUrlChecker();
    CUrlChecker(const CUrlChecker&) = delete;
    CUrlChecker& operator=(const CUrlChecker&) = delete;

    // The bookmark's action switches; assigned directly before a check.
    UrlActionSettings m_actionSettings;

    bool Check();

    void SetAddress(const QString& address) { m_address = address; }
    void SetTitleAsName(bool on) { m_titleAsName = on; }
    void SetFollowAddress(bool on) { m_followAddress = on; }
    void SetAuth(bool needAuth, const QString& user, const QString& password);
    void SetStoredLength(qint32 length) { m_storedLength = length; }
    void SetStoredTime(qint64 time) { m_storedTime = time; m_compareTimeText = false; }
    // The stored time as the bookmark holds it (local time text): a page's
    // time is compared written the same way, so that a local time that names
    // two moments (the hour repeated when the clocks go back) stays equal.
    void SetStoredTime(qint64 time, const QString& text) {
        m_storedTime = time;
        m_storedTimeText = text;
        m_compareTimeText = true;
    }
    void SetProxy(bool useProxy, const QString& server, qint32 port, const QString& user, const QString& password);
    // Limits in seconds (retries as a count).
    void SetLimits(int connectTimeout, int connectRetries, int connectBackoff, int sendTimeout, int receiveTimeout);
    // The longest a whole check may take, retries included, in seconds.
    void SetTotalLimit(int seconds) { m_totalLimit = seconds; }
    // A site that cannot be reached runs no failure action: the caller
    // judges it with the rest of its run (RunFailureActions).
    void SetDeferConnectFailures(bool on) { m_deferConnectFailures = on; }
    // nullptr restores the program's sink.
    void SetActionSink(IUrlActionSink* sink) { m_sink = sink; }

    bool IsConnected() const { return m_connected; }
    bool IsUpdated() const { return m_updated; }
    bool IsTitleAsName() const { return m_titleAsName; }
    bool IsFollowAddress() const { return m_followAddress; }
    QString GetName() const { return m_name; }
    QString GetAddress() const { return m_address; }
    QString GetTitle() const { return m_title; }
    QString GetAnswerAddress() const { return m_answerAddress; }
    QString GetDescription() const { return m_description; }
    QString GetKeywords() const { return m_keywords; }
    QString GetContentType() const { return m_contentType; }
    qint32 GetStoredLength() const { return m_storedLength; }
    qint64 GetStoredTime() const { return m_storedTime; }
    int GetResultCode() const { return m_resultCode; }
    // The reason of a judged failure, or why the check judged nothing.
    QString GetReasonText() const { return m_keptReason.isEmpty() ? ReasonText(m_resultCode) : m_keptReason; }
    // True when the check judged nothing: the bookmark's verdict and marks
    // stay as they are (not a web address, the network down, "try later").
    bool IsVerdictKept() const { return !m_keptReason.isEmpty(); }
    NetFailure GetNetFailure() const { return m_netFailure; }
    IUrlActionSink& ActionSink() const { return Sink(); }
    QString GetPageText() const { return m_pageText; }
    // The first kKeptPageBytes of the page; the length counts every byte.
    QByteArray GetPageBytes() const { return m_pageBytes; }

    // How much of a text page is kept for the head reader and the saved copy.
    static constexpr qsizetype kKeptPageBytes = 4 * 1024 * 1024;
    static constexpr int kMaxFileNameBytes = 255;
    // Headers beyond this, all answers of one request together, fail the request.
    static constexpr qint64 kMaxHeaderBytes = 256 * 1024;
    // Well under the scheduler's overdue time of five minutes.
    static constexpr int kDefaultTotalLimit = 120;

    // Ends a running check from another thread: a request waiting on the
    // network is woken at once. The engine stays cancelled, so a check that
    // has not begun yet does nothing. A cancelled check fails with 604 and
    // runs no action.
    void Cancel();
    bool IsCancelled() const { return m_cancel; }
    // Whether the last check's request ended because Cancel woke its wait.
    bool CancelWokeRequest() const { return m_cancelWoke; }

    void RunActions();
    // The failure actions of a check of the address, as RunActions runs them.
    static void RunFailureActions(const UrlActionSettings& settings, const QString& address, const QString& reason,
                                  IUrlActionSink& sink);

    static QString ReasonText(int code);
    // What the URL Log says of a check that judged nothing.
    static QString NotWebReason();
    static QString NetworkDownReason(const QString& why);
    static QString TooManyRequestsReason();
    static QString TryLaterReason();
    // Leading blanks removed; an address without a scheme gets "http://".
    // False for an empty address and for any scheme other than http and https.
    static bool NormalizeAddress(QString& address);
    // Whether the address names a scheme other than http and https.
    static bool HasOtherScheme(const QString& address);
    // The address with the password of its login written "***", as a check
    // logs, shows and mails it.
    static QString MaskLogin(const QString& address);
    static bool SplitAddress(const QString& address, AddressParts& parts);
    static QString AppendBackslash(const QString& address);
    // The saved copy's path: folder, the server made safe as a file name,
    // and the time "%Y_%m_%d_%H_%M_%S.htm". Empty when the folder is empty.
    static QString MakeCopyPath(const QString& folder, const QString& server, const QDateTime& when);
    static QString SafeFileName(const QString& name);

protected:
    void Reset();
    bool Connect();
    bool Close();
    bool ParseUrl();
    bool OpenSession();
    void ReadHeaders();
    void ReadBody();

private:
    struct Transfer;
    int Perform(bool withProxyLogin);
    int RunRequest(void* easy);
    NetFailure ClassifyFailure(void* easy, int code, bool answered) const;
    QByteArray Header(const char* name) const;
    IUrlActionSink& Sink() const;

    QString m_address;
    QString m_name;
    bool m_followAddress = false;
    bool m_titleAsName = false;
    bool m_updated = false;
    bool m_connected = false;
    bool m_needAuth = false;
    QString m_authUser;
    QString m_authPassword;
    QString m_title;
    QString m_answerAddress;
    QString m_description;
    QString m_keywords;
    QString m_contentType;
    qint32 m_storedLength = 0;
    qint64 m_storedTime = 0;
    QString m_storedTimeText;
    bool m_compareTimeText = false;
    bool m_useProxy = false;
    QString m_proxyServer;
    qint32 m_proxyPort = 80;
    QString m_proxyUser;
    QString m_proxyPassword;

    void* m_session = nullptr;       // the easy handle of the check
    void* m_multi = nullptr;         // runs the easy handle's requests, so that a wait can be woken
    int m_wakeFd = -1;               // written by Cancel, watched by every wait on the network
    Transfer* m_transfer = nullptr;  // what the running request received
    QString m_scheme;
    QString m_server;
    QString m_object;
    quint16 m_port = 80;
    bool m_explicitPort = false;

    int m_connectTimeout = 5;
    int m_connectRetries = 1;
    int m_connectBackoff = 1;
    int m_sendTimeout = 10;
    int m_receiveTimeout = 15;
    int m_totalLimit = kDefaultTotalLimit;
    int m_resultCode = 0;
    QString m_keptReason;             // set when the check judged nothing
    NetFailure m_netFailure = kNoNetFailure;
    AddressParts m_parts;             // the address as requested
    bool m_deferConnectFailures = false;

    QString m_pageText;     // the page decoded, line ends CR LF
    QByteArray m_pageBytes; // the page as received, its first kKeptPageBytes
    bool m_bodyComplete = false;
    std::chrono::steady_clock::time_point m_deadline;

    std::atomic<bool> m_cancel{false};
    bool m_cancelWoke = false;
    IUrlActionSink* m_sink = nullptr;
};
