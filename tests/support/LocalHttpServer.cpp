/*
 * Runs the loopback test server. An accept thread polls the listening socket and starts a worker
 * thread per connection, which reads the request head, picks a canned Response under m_mutex and
 * writes it before closing. m_mutex guards the routes, credentials, recorded requests, count,
 * workers, finished set and open descriptors. Loops check the atomic m_stop between short waits,
 * and the destructor also shuts down open sockets so every thread can be joined.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tavlex_test {

namespace {

QByteArray reasonOf(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

// The first header with that name wins. A missing one gives an empty array, which never equals an
// expected non-empty value.
QByteArray LocalHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

LocalHttpServer::LocalHttpServer() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(m_listenFd, 128) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The accept thread is joined before the worker list is taken, so no worker can be added after
    // the swap.
    m_stop = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
        // The workers are joined outside the lock, because each ending worker takes m_mutex to
        // record itself in m_finished.
        workers.swap(m_workers);
    }
    for (auto& t : workers)
        t.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

QString LocalHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString LocalHttpServer::url(const QString& path) const { return baseUrl() + path; }

void LocalHttpServer::setRoute(const QByteArray& path, const Response& response) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = response;
}

void LocalHttpServer::setProxyCredentials(const QByteArray& user, const QByteArray& password) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Holds the exact header a client would send: user a and password b give "Basic YTpi". An
    // empty user turns proxy mode off.
    m_proxyAuth = user.isEmpty() ? QByteArray() : "Basic " + (user + ':' + password).toBase64();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int LocalHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestCount;
}

LocalHttpServer::Response LocalHttpServer::Page(const QByteArray& body, const QByteArray& contentType) {
    Response r;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

LocalHttpServer::Response LocalHttpServer::Status(int status, const QByteArray& body) {
    Response r = Page(body, "text/plain");
    r.status = status;
    return r;
}

LocalHttpServer::Response LocalHttpServer::Redirect(int status, const QByteArray& location) {
    Response r = Status(status, "moved");
    r.headers.append({"Location", location});
    return r;
}

void LocalHttpServer::acceptLoop() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Workers whose connection is over are joined here, so a server
            // that runs for hours does not keep one ended thread per request.
            for (auto it = m_workers.begin(); it != m_workers.end();) {
                // A worker records its id only as its last step, after serve has returned, so the
                // join below waits only for it to exit.
                if (m_finished.count(it->get_id())) {
                    m_finished.erase(it->get_id());
                    ended.push_back(std::move(*it));
                    it = m_workers.erase(it);
                } else {
                    ++it;
                }
            }
            // The descriptor is registered together with its thread under one lock, so the
            // destructor can shut it down even before the worker starts.
            m_openFds.push_back(fd);
            m_workers.emplace_back([this, fd] {
                serve(fd);
                std::lock_guard<std::mutex> done(m_mutex);
                m_finished.insert(std::this_thread::get_id());
            });
        }
        for (auto& t : ended)
            t.join();
    }
}

bool LocalHttpServer::sleepUnlessStopped(int ms) const {
    // Sleeps in steps of at most 10 ms and returns false once m_stop is set. Zero or negative ms
    // returns !m_stop at once, so headerDelayMs 0 answers immediately.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    }
    return !m_stop;
}

bool LocalHttpServer::sendAll(int fd, const QByteArray& data) const {
    qsizetype done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed client into an error return instead of SIGPIPE. A
        // partial send is continued from done.
        ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void LocalHttpServer::serve(int fd) {
    QByteArray in;
    char buf[4096];
    // Only the head up to the blank line is read, and any body is left unread. A client that
    // closes early ends the loop with whatever has arrived.
    while (!in.contains("\r\n\r\n") && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, n);
    }

    Request req;
    const QList<QByteArray> lines = in.left(in.indexOf("\r\n\r\n")).split('\n');
    if (!lines.isEmpty()) {
        // "GET /a?b=1 HTTP/1.1" gives method GET and target /a?b=1; value() gives empty parts for
        // a short line.
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            int colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    QByteArray path = req.target;
    const bool absolute = path.startsWith("http://") || path.startsWith("https://");
    if (absolute) {
        int slash = path.indexOf('/', path.indexOf("//") + 2);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    int q = path.indexOf('?');
    req.path = q < 0 ? path : path.left(q);

    Response resp;
    bool found = false;
    bool needProxyAuth = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_requestCount;
        if (m_keepRequests) m_requests.push_back(req);
        // Only absolute targets need the proxy credentials; plain paths go to the routes even in
        // proxy mode.
        if (!m_proxyAuth.isEmpty() && absolute && req.header("Proxy-Authorization") != m_proxyAuth) {
            needProxyAuth = true;
        } else {
            auto it = m_routes.find(req.path);
            if (it != m_routes.end()) {
                resp = it->second;
                found = true;
            }
        }
    }
    // needProxyAuth leaves found false, so the first two branches never both apply, and an unknown
    // path gets 404 whatever the login.
    if (found && !resp.login.isEmpty() && req.header("Authorization") != "Basic " + resp.login.toBase64()) {
        resp = Status(401, "login");
        resp.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"site\"")));
    } else if (needProxyAuth) {
        resp = Status(407, "proxy login");
        resp.headers.append(qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"local\"")));
    } else if (!found) {
        resp = Status(404, "not found");
    }

    while (m_hold && sleepUnlessStopped(2)) {
    }
    if (resp.silent) {
        // Checks every 20 ms whether the client has closed, seen as recv returning zero or
        // failing.
        while (!m_stop && sleepUnlessStopped(20)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0)
                break;   // the client went away
        }
    } else if (resp.endlessHeaders) {
        // Each line is 999 bytes: 7 of name, 990 of padding and the 2-byte line end.
        const QByteArray line = "X-Pad: " + QByteArray(990, 'x') + "\r\n";
        bool ok = sendAll(fd, "HTTP/1.1 200 OK\r\n");
        while (ok && !m_stop) ok = sendAll(fd, line);
    } else if (sleepUnlessStopped(resp.headerDelayMs)) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(resp.status) + ' ' +
                          (resp.reason.isEmpty() ? reasonOf(resp.status) : resp.reason) + "\r\n";
        for (const auto& h : resp.headers)
            head += h.first + ": " + h.second + "\r\n";
        // Chunked wins over noLength. With noLength alone, the closed connection marks the end of
        // the body.
        if (resp.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!resp.noLength)
            head += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";

        // Without dripping, the whole body goes as one piece, and the minimum of 1 keeps piece
        // positive. A 10-byte body with dripBytes 4 goes as 4, 4 and 2, pausing before the second
        // and third.
        const int piece = resp.dripBytes > 0 ? resp.dripBytes : int(std::max<qsizetype>(resp.body.size(), 1));
        bool ok = sendAll(fd, head);
        for (qsizetype at = 0; ok && at < resp.body.size(); at += piece) {
            if (at > 0 && resp.dripIntervalMs > 0 && !sleepUnlessStopped(resp.dripIntervalMs))
                break;
            QByteArray part = resp.body.mid(at, piece);
            if (resp.chunked)
                part = QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            ok = sendAll(fd, part);
        }
        if (ok && resp.chunked)
            sendAll(fd, "0\r\n\r\n");
    }

    ::shutdown(fd, SHUT_WR);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The descriptor is removed under the lock before close, so the destructor never shuts
        // down a descriptor number the system has already reused.
        m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    }
    ::close(fd);
}

} // namespace tavlex_test
