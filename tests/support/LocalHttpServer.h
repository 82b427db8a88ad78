#pragma once
// An HTTP/1.1 server for tests and benchmarks: in-process, on 127.0.0.1 only,
// its port chosen by the system. Every connection is served on its own
// thread, so blocking clients work from the test's thread. Each answer
// closes its connection.
//
// Routes map a request path (without the query) to a canned answer. When
// proxy credentials are set, requests for an absolute address (the form a
// client sends to a proxy) get 407 until they carry those credentials, and
// are then answered from the same routes.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tavlex_test {

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray reason;                              // "" = a standard text
        QList<QPair<QByteArray, QByteArray>> headers;   // sent as given
        QByteArray body;
        bool chunked = false;         // Transfer-Encoding: chunked instead of Content-Length
        bool noLength = false;        // neither: the body ends with the connection
        int headerDelayMs = 0;        // wait before answering
        bool silent = false;          // read the request, never answer
        bool endlessHeaders = false;  // after the status line, header lines until the client goes
        int dripBytes = 0;            // > 0: send the body this many bytes at a time ...
        int dripIntervalMs = 0;       // ... with this pause between pieces
        QByteArray login;             // "user:password": 401 until the request carries it (Basic)
    };

    struct Request {
        QByteArray method;
        QByteArray target;            // as sent: a path, or an absolute address through a proxy
        QByteArray path;              // the path without query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;   // "" when absent; name without case
    };

    LocalHttpServer();    // listens at once
    ~LocalHttpServer();   // stops and joins every thread

    quint16 port() const { return m_port; }
    QString baseUrl() const;                    // "http://127.0.0.1:<port>"
    QString url(const QString& path) const;     // baseUrl() + path

    void setRoute(const QByteArray& path, const Response& response);
    void setProxyCredentials(const QByteArray& user, const QByteArray& password);
    // While held, requests are read and their answers wait.
    void holdAnswers(bool hold) { m_hold = hold; }

    std::vector<Request> requests() const;
    int requestCount() const;
    // Without keeping, requests() stays empty and requestCount() still counts:
    // a server answering for hours holds nothing per request.
    void keepRequests(bool keep) { m_keepRequests = keep; }

    // Helpers for common answers.
    static Response Page(const QByteArray& body, const QByteArray& contentType = "text/html");
    static Response Status(int status, const QByteArray& body = "status");
    static Response Redirect(int status, const QByteArray& location);

private:
    void acceptLoop();
    void serve(int fd);
    bool sleepUnlessStopped(int ms) const;
    bool sendAll(int fd, const QByteArray& data) const;

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hold{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::map<QByteArray, Response> m_routes;
    QByteArray m_proxyAuth;           // expected Proxy-Authorization value, "" = no proxy mode
    std::vector<Request> m_requests;
    std::atomic<bool> m_keepRequests{true};
    int m_requestCount = 0;
    std::vector<std::thread> m_workers;
    std::set<std::thread::id> m_finished;   // workers whose connection has ended, not yet joined
    std::vector<int> m_openFds;
};

} // namespace tavlex_test
