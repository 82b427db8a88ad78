#include "check/CUrlChecker.h"
#include "support/LocalHttpServer.h"
#include "support/NullActionSink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using tavlex_test::LocalHttpServer;

namespace {

class UrlCheckerHttp : public ::testing::Test {
protected:
    void SetUp() override { engine.SetActionSink(&sink); }
    bool check(const QString& address) {
        engine.SetAddress(address);
        return engine.Check();
    }
    LocalHttpServer server;
    tavlex_test::NullActionSink sink;
    CUrlChecker engine;
};

TEST_F(UrlCheckerHttp, StatusTable) {
    server.setRoute("/ok", LocalHttpServer::Page("<title>OK</title>"));
    server.setRoute("/moved", LocalHttpServer::Redirect(301, server.url("/ok").toUtf8()));
    server.setRoute("/chain", LocalHttpServer::Redirect(302, "/moved"));
    server.setRoute("/ftp", LocalHttpServer::Redirect(302, "ftp://127.0.0.1/file"));
    server.setRoute("/broken", LocalHttpServer::Status(500));
    const struct {
        const char* path;
        bool ok;
        int code;
        const char* reason;
        const char* answerPath;
    } cases[] = {
        {"/ok", true, 0, "", "/ok"},
        {"/moved", true, 0, "", "/ok"},
        {"/chain", true, 0, "", "/ok"},
        {"/missing", false, 404, "object not found", ""},
        {"/broken", false, 500, "internal server error", ""},
        {"/ftp", false, 302, "object temporarily moved", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(check(server.url(c.path)), c.ok);
        EXPECT_EQ(engine.IsConnected(), c.ok);
        EXPECT_EQ(engine.GetResultCode(), c.code);
        EXPECT_EQ(engine.GetReasonText(), QString::fromUtf8(c.reason));
        // The final address keeps scheme and port.
        EXPECT_EQ(engine.GetAnswerAddress(), c.ok ? server.url(c.answerPath) : QString());
    }
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)");
        EXPECT_EQ(r.header("Accept"), "*/*");
        EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    }
}

TEST_F(UrlCheckerHttp, BadAddressesFailWith601WithoutARequest) {
    const struct {
        const char* address;
        bool kept;   // another scheme: not judged
    } cases[] = {
        {"", false}, {"   ", false}, {"http:///x", false}, {"http://127.0.0.1:0/", false},
        {"ftp://127.0.0.1/x", true}, {"javascript:void(0)", true}, {"place:folder=TOOLBAR", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_FALSE(check(QString::fromUtf8(c.address)));
        EXPECT_EQ(engine.GetResultCode(), 601);
        EXPECT_EQ(engine.IsVerdictKept(), c.kept);
        EXPECT_EQ(engine.GetReasonText(),
                  c.kept ? CUrlChecker::NotWebReason() : QStringLiteral("URL format is not valid"));
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(UrlCheckerHttp, TrailingBlanksAreNotRequested) {
    server.setRoute("/page.html", LocalHttpServer::Page("page"));
    EXPECT_TRUE(check(server.url("/page.html") + QStringLiteral("  \t")));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().front().target, "/page.html");
}

// What may not stand raw in a request line reaches the server percent-encoded
// as UTF-8; the rest of the address as it stands.
TEST_F(UrlCheckerHttp, BlanksAndNonAsciiLettersAreRequestedPercentEncoded) {
    const struct {
        const char* path;
        const char* target;
    } cases[] = {
        {"/a b.html", "/a%20b.html"},
        {"/caf\u00e9/?q=\u00e9t\u00e9", "/caf%C3%A9/?q=%C3%A9t%C3%A9"},
        {"/x?a=1&b=%20", "/x?a=1&b=%20"},
        {"/\u4f8b", "/%E4%BE%8B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<LocalHttpServer::Request> before = server.requests();
        check(server.url(QString::fromUtf8(c.path)));
        const std::vector<LocalHttpServer::Request> after = server.requests();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.back().target.toStdString(), c.target);
    }
}

TEST_F(UrlCheckerHttp, FollowAddressTakesTheFinalAddress) {
    server.setRoute("/new", LocalHttpServer::Page("new"));
    server.setRoute("/old", LocalHttpServer::Redirect(301, "/new"));
    engine.SetFollowAddress(true);
    ASSERT_TRUE(check(QStringLiteral("  127.0.0.1:%1/old").arg(server.port())));
    EXPECT_EQ(engine.GetAddress(), server.url("/new"));

    CUrlChecker keep;
    keep.SetActionSink(&sink);
    keep.SetAddress(QStringLiteral("127.0.0.1:%1/old").arg(server.port()));
    ASSERT_TRUE(keep.Check());
    EXPECT_EQ(keep.GetAddress(), server.url("/old"));   // normalised only
}

TEST_F(UrlCheckerHttp, ProxyLoginIsSentOnlyAfter407) {
    server.setRoute("/page", LocalHttpServer::Page("through the proxy"));
    server.setProxyCredentials("puser", "psecret");
    const QString target = QStringLiteral("http://127.0.0.1:1/page");   // reached only through the proxy

    engine.SetProxy(true, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("puser"), QStringLiteral("psecret"));
    ASSERT_TRUE(check(target));
    auto reqs = server.requests();
    ASSERT_GE(reqs.size(), 2u);
    EXPECT_EQ(reqs.front().target, "http://127.0.0.1:1/page");
    EXPECT_TRUE(reqs.front().header("Proxy-Authorization").isEmpty());
    EXPECT_EQ(reqs.back().header("Proxy-Authorization"), "Basic " + QByteArray("puser:psecret").toBase64());

    // Wrong password: the second 407 ends the check.
    const int before = server.requestCount();
    engine.SetProxy(true, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("puser"), QStringLiteral("wrong"));
    EXPECT_FALSE(check(target));
    EXPECT_EQ(engine.GetResultCode(), 407);
    EXPECT_EQ(engine.GetReasonText(), QStringLiteral("proxy authentication required"));
    EXPECT_LE(server.requestCount() - before, 3);
}

TEST_F(UrlCheckerHttp, SiteLoginWhenTheBookmarkAsksForIt) {
    LocalHttpServer::Response r = LocalHttpServer::Page("members");
    r.login = "member:pw";
    server.setRoute("/members", r);
    EXPECT_FALSE(check(server.url("/members")));
    EXPECT_EQ(engine.GetResultCode(), 401);
    engine.SetAuth(true, QStringLiteral("member"), QStringLiteral("pw"));
    EXPECT_TRUE(check(server.url("/members")));
}

TEST_F(UrlCheckerHttp, ChangeTable) {
    const QByteArray lm = "Wed, 21 Oct 2015 07:28:00 GMT";
    const qint64 lmTime = 1445412480;
    LocalHttpServer::Response plain = LocalHttpServer::Page("abc");
    LocalHttpServer::Response dated = plain;
    dated.headers.append(qMakePair(QByteArray("Last-Modified"), lm));
    LocalHttpServer::Response chunked = LocalHttpServer::Page("0123456789");
    chunked.chunked = true;
    chunked.dripBytes = 3;
    chunked.dripIntervalMs = 5;
    LocalHttpServer::Response image = LocalHttpServer::Page(QByteArray(1000, 'x'), "image/png");
    server.setRoute("/plain", plain);
    server.setRoute("/dated", dated);
    server.setRoute("/chunked", chunked);
    server.setRoute("/image", image);
    const struct {
        const char* name;
        const char* path;
        qint32 storedLength;
        qint64 storedTime;
        bool updated;
        qint32 length;
        qint64 time;
    } cases[] = {
        {"no date, same length", "/plain", 3, 77, false, 3, 77},
        {"no date, other length", "/plain", 4, 77, true, 3, 77},
        {"first check with a date", "/dated", 0, 0, true, 3, lmTime},
        {"same date, same length", "/dated", 3, lmTime, false, 3, lmTime},
        {"other date, same length", "/dated", 3, lmTime - 60, true, 3, lmTime},
        {"chunked text counts bytes received", "/chunked", 10, 0, false, 10, 0},
        {"image counts Content-Length", "/image", 1000, 0, false, 1000, 0},
        {"image length changed", "/image", 999, 0, true, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.SetStoredLength(c.storedLength);
        engine.SetStoredTime(c.storedTime);
        ASSERT_TRUE(check(server.url(c.path)));
        EXPECT_EQ(engine.IsUpdated(), c.updated);
        EXPECT_EQ(engine.GetStoredLength(), c.length);
        EXPECT_EQ(engine.GetStoredTime(), c.time);
    }
    // A failed check keeps what it was given.
    engine.SetStoredLength(5);
    engine.SetStoredTime(9);
    EXPECT_FALSE(check(server.url("/missing")));
    EXPECT_FALSE(engine.IsUpdated());
    EXPECT_EQ(engine.GetStoredLength(), 5);
    EXPECT_EQ(engine.GetStoredTime(), 9);
    EXPECT_TRUE(engine.GetContentType().isEmpty());
}

TEST_F(UrlCheckerHttp, BodyRules) {
    server.setRoute("/head", LocalHttpServer::Page(
        "<html><HEAD><Title>Pages &amp; more</TITLE>\r\n"
        "<meta name=\"keywords\" content=\"a, b\">\n"
        "<meta name=\"description\" content=\"About pages\">\r\n</head>\n<body>x</body></html>"));
    QByteArray latin = "<title>Caf\xE9 cr\xE8me</title>";
    server.setRoute("/latin", LocalHttpServer::Page(latin, "text/html; charset=ISO-8859-1"));
    server.setRoute("/meta", LocalHttpServer::Page("<meta charset=\"iso-8859-1\"><title>\xC0 la carte</title>"));
    server.setRoute("/utf8", LocalHttpServer::Page("<title>\xE2\x82\xAC price</title>"));
    server.setRoute("/notitle", LocalHttpServer::Page("<p>no head</p>"));
    server.setRoute("/pic", LocalHttpServer::Page("<title>not read</title>", "image/gif"));

    engine.SetTitleAsName(true);
    ASSERT_TRUE(check(server.url("/head")));
    EXPECT_EQ(engine.GetTitle(), QStringLiteral("Pages & more"));
    EXPECT_EQ(engine.GetName(), QStringLiteral("Pages & more"));
    EXPECT_EQ(engine.GetKeywords(), QStringLiteral("a, b"));
    EXPECT_EQ(engine.GetDescription(), QStringLiteral("About pages"));
    EXPECT_TRUE(engine.GetPageText().contains(QStringLiteral("</TITLE>\r\n<meta")));
    EXPECT_TRUE(engine.GetPageText().contains(QStringLiteral("content=\"a, b\">\r\n<meta")));
    EXPECT_FALSE(engine.GetPageText().contains(QStringLiteral("\r\r")));

    const std::pair<const char*, QString> titles[] = {
        {"/latin", QStringLiteral("Caf\u00E9 cr\u00E8me")},
        {"/meta", QStringLiteral("\u00C0 la carte")},
        {"/utf8", QStringLiteral("\u20AC price")},
    };
    for (const auto& [path, title] : titles) {
        ASSERT_TRUE(check(server.url(path))) << path;
        EXPECT_EQ(engine.GetTitle(), title) << path;
    }

    // No title: the name stays.
    ASSERT_TRUE(check(server.url("/notitle")));
    EXPECT_TRUE(engine.GetTitle().isEmpty());
    EXPECT_EQ(engine.GetName(), QStringLiteral("\u20AC price"));

    // A non-text page has no body read.
    ASSERT_TRUE(check(server.url("/pic")));
    EXPECT_TRUE(engine.GetTitle().isEmpty());
    EXPECT_TRUE(engine.GetPageText().isEmpty());
    EXPECT_EQ(engine.GetContentType(), QStringLiteral("image/gif"));
}

TEST_F(UrlCheckerHttp, SilentServerEndsWith604WithinTheReceiveLimit) {
    LocalHttpServer::Response r;
    r.silent = true;
    server.setRoute("/silent", r);
    engine.SetLimits(5, 1, 1, 2, 2);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(check(server.url("/silent")));
    EXPECT_EQ(engine.GetResultCode(), 604);
    EXPECT_EQ(engine.GetReasonText(), QStringLiteral("Connect to http server error"));
    EXPECT_LT(t.elapsed(), 6000);
}

TEST_F(UrlCheckerHttp, UnreachableServersGive604) {
    // A name the resolver refuses before asking anyone (a label over 63 characters),
    // and a loopback port nobody listens on.
    const QString badName = QStringLiteral("http://") + QString(70, QLatin1Char('q')) + QStringLiteral(".invalid/");
    EXPECT_FALSE(check(badName));
    EXPECT_EQ(engine.GetResultCode(), 604);

    // A bound socket that does not listen refuses connections and keeps its
    // port from other tests' servers meanwhile.
    const int closedFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(closedFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(closedFd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(ntohs(addr.sin_port));
    engine.SetLimits(5, 1, 1, 10, 15);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(check(refused));
    EXPECT_EQ(engine.GetResultCode(), 604);
    EXPECT_GE(t.elapsed(), 900);   // one retry after the back-off
    ::close(closedFd);
}

TEST_F(UrlCheckerHttp, StalledBodyKeepsTheCheckValid) {
    LocalHttpServer::Response r = LocalHttpServer::Page("<title>T</title>.........<p>more</p>");
    r.dripBytes = 20;
    r.dripIntervalMs = 5000;
    server.setRoute("/stall", r);
    engine.SetLimits(5, 1, 1, 1, 1);
    engine.SetStoredLength(7);
    EXPECT_TRUE(check(server.url("/stall")));
    EXPECT_EQ(engine.GetResultCode(), 0);
    EXPECT_EQ(engine.GetPageText(), QStringLiteral("<title>T</title>...."));
    // A cut-off body is no change, and its length is not the page's.
    EXPECT_FALSE(engine.IsUpdated());
    EXPECT_EQ(engine.GetStoredLength(), 7);
    EXPECT_TRUE(engine.GetTitle().isEmpty());   // no head facts from a broken body
}

TEST_F(UrlCheckerHttp, BigTextPageIsCountedWholeButKeptShort) {
    const qsizetype size = CUrlChecker::kKeptPageBytes + 3 * 1024 * 1024 + 17;
    QByteArray page = "<html><head><title>Big</title></head><body>";
    page += QByteArray(size - page.size(), 'b');
    const struct {
        const char* name;
        bool chunked;
    } cases[] = {{"with Content-Length", false}, {"chunked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Response r = LocalHttpServer::Page(page);
        r.chunked = c.chunked;
        server.setRoute("/big", r);
        engine.SetStoredLength(0);
        ASSERT_TRUE(check(server.url("/big")));
        EXPECT_TRUE(engine.IsUpdated());
        EXPECT_EQ(engine.GetStoredLength(), qint32(size));
        EXPECT_EQ(engine.GetPageBytes().size(), CUrlChecker::kKeptPageBytes);
        EXPECT_TRUE(page.startsWith(engine.GetPageBytes()));
        EXPECT_EQ(engine.GetTitle(), QStringLiteral("Big"));
        // The same page again is no change.
        ASSERT_TRUE(check(server.url("/big")));
        EXPECT_FALSE(engine.IsUpdated());
    }
}

TEST_F(UrlCheckerHttp, TotalLimitEndsAServerThatKeepsTrickling) {
    // One byte every half second never trips the receive time-out; the total
    // limit ends the check either way.
    LocalHttpServer::Response trickle = LocalHttpServer::Page("<title>T</title>" + QByteArray(400, '.'));
    trickle.dripBytes = 1;
    trickle.dripIntervalMs = 500;
    server.setRoute("/trickle", trickle);
    LocalHttpServer::Response late = LocalHttpServer::Page("<title>late</title>");
    late.headerDelayMs = 60000;
    server.setRoute("/late", late);
    const struct {
        const char* path;
        bool valid;
        int code;
    } cases[] = {
        {"/trickle", true, 0},   // the answer stands, its body cut off
        {"/late", false, 604},   // no answer within the limit
    };
    engine.SetLimits(5, 1, 1, 120, 120);
    engine.SetTotalLimit(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        engine.SetStoredLength(9);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(check(server.url(c.path)), c.valid);
        EXPECT_LT(t.elapsed(), 45000);
        EXPECT_EQ(engine.GetResultCode(), c.code);
        EXPECT_FALSE(engine.IsUpdated());
        EXPECT_EQ(engine.GetStoredLength(), 9);
    }
}

TEST_F(UrlCheckerHttp, EndlessHeadersFailTheCheckEarly) {
    LocalHttpServer::Response r;
    r.endlessHeaders = true;
    server.setRoute("/endless", r);
    engine.SetTotalLimit(60);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(check(server.url("/endless")));
    EXPECT_EQ(engine.GetResultCode(), 604);
    EXPECT_LT(t.elapsed(), 20000);   // the header cap, not the total limit, ended it
}

TEST_F(UrlCheckerHttp, HttpsAddressIsAskedOverTls) {
    // The plain server cannot answer a TLS greeting: the check fails, and
    // no plain request reaches it.
    engine.SetLimits(2, 0, 1, 1, 1);
    EXPECT_FALSE(check(QStringLiteral("https://127.0.0.1:%1/ok").arg(server.port())));
    EXPECT_EQ(engine.GetResultCode(), 604);
    for (const auto& r : server.requests())
        EXPECT_NE(r.method, "GET");
}

TEST_F(UrlCheckerHttp, CancelEndsASlowBodyQuickly) {
    LocalHttpServer::Response r = LocalHttpServer::Page(QByteArray(200, 'z'));
    r.dripBytes = 1;
    r.dripIntervalMs = 100;
    server.setRoute("/slow", r);
    bool result = true;
    std::thread t([&] { result = check(server.url("/slow")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    QElapsedTimer timer;
    timer.start();
    engine.Cancel();
    t.join();
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_FALSE(result);
    EXPECT_TRUE(engine.IsCancelled());
}

// The server runs beside long check runs (and the day-long benchmark): a
// connection that has ended leaves no thread, and no thread stack, behind.
TEST_F(UrlCheckerHttp, ServerKeepsNoThreadPerEndedConnection) {
    server.setRoute("/ok", LocalHttpServer::Page("<title>OK</title>"));
    auto mappings = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll().count('\n') : -1;
    };
    ASSERT_TRUE(check(server.url("/ok")));
    const qsizetype before = mappings();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(check(server.url("/ok"))) << i;
    // An ended thread kept unjoined holds two mappings (its stack and guard).
    EXPECT_LT(mappings() - before, 60);
    EXPECT_EQ(server.requestCount(), 151);

    // Nor, asked not to, a copy of each request.
    server.keepRequests(false);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(check(server.url("/ok"))) << i;
    EXPECT_EQ(server.requestCount(), 156);
    EXPECT_EQ(server.requests().size(), 151u);
}

} // namespace
