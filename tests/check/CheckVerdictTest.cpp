// What a check judges, through the program's path (the scheduler, the store
// writing the row, the check threads against the local server), and what
// Delete Invalid URL then leaves: a bookmark a browser opens is never judged
// invalid for its scheme, for the network, for a "try later", for its login
// or for a blank.
#include "CheckFileFixture.h"

#include "check/CCheckLog.h"
#include "check/CCheckRun.h"
#include "check/CUrlChecker.h"
#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "support/FakeMessageSeam.h"
#include "views/CTavlexView.h"
#include "views/IFrameServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using tavlex_test::CheckThreadFixture;
using tavlex_test::FakeMessageSeam;
using tavlex_test::LocalHttpServer;
using tavlex_test::UrlCell;

namespace {

// A loopback port that refuses connections: bound, never listening, so that
// no other test's server takes it meanwhile.
class RefusingPort {
public:
    RefusingPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~RefusingPort() { ::close(m_fd); }
    quint16 port() const { return m_port; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    int m_fd;
    quint16 m_port = 0;
};

QByteArray verdictLog() {
    QFile f(CCheckLog::DefaultPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The boxes posted to the window's thread so far, after letting them in.
QStringList postedBoxes(FakeMessageSeam& seam, int settleMs = 300) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < settleMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return seam.texts();
}

struct VerdictFixture : CheckThreadFixture {
    // A bookmark that a check has judged valid and updated before, with its failure box on.
    long addJudged(const QString& name, const QString& address, QMap<QString, QString> extra = {}) {
        extra.insert("url_isvalid", extra.value("url_isvalid", "Y"));
        extra.insert("url_isupdated", extra.value("url_isupdated", "Y"));
        extra.insert("url_do_failed", "Y");
        extra.insert("url_show_msgbox", "Y");
        return file->AddBookmark(folder, name, address, extra);
    }
    // The row editor trims what it writes; a file from elsewhere may hold blanks.
    void setAddress(long id, const QString& address) {
        QString quoted = address;
        quoted.replace("'", "''");
        ASSERT_TRUE(file->Exec(QStringLiteral("update tx_url set url_address = '%1', url_name = '%1' where url_id = %2")
                                   .arg(quoted).arg(id)));
    }
    // Delete Invalid URL from the folder's list, confirmed, with the file open in the window.
    bool deleteInvalid() {
        struct WindowWithFile : IFrameServices {
            CQDDBConnect* open = nullptr;
            CQDDBConnect* GetConnection() const override { return open; }
        } window;
        window.open = &file->connection();
        SetFrameServices(&window);
        CTavlexView list;
        bool deleted = list.Create() && list.LoadFolderUrls(&file->connection(), folder);
        seam.QueueAnswer(platform::IDYES);
        deleted = deleted && list.DeleteInvalidUrls();
        SetFrameServices(nullptr);
        return deleted;
    }
    QString cell(long id, const char* column) { return UrlCell(path, id, QString::fromLatin1(column)); }

    FakeMessageSeam seam;
};

} // namespace

TEST_F(VerdictFixture, AddressesOfOtherSchemesAreNotJudgedAndSurviveDeleteInvalid) {
    QTemporaryFile existing;
    ASSERT_TRUE(existing.open());
    server.setRoute("/page", LocalHttpServer::Page("<title>web</title>"));
    const struct {
        QString address;
        const char* validBefore;
    } cases[] = {
        {QStringLiteral("file://") + existing.fileName(), "Y"},
        {QStringLiteral("javascript:void(document.body.style.background='red')"), "Y"},
        {QStringLiteral("about:blank"), "Y"},
        {QStringLiteral("place:sort=8&maxResults=10"), "Y"},
        {QStringLiteral("ftp://127.0.0.1/pub/file.txt"), "Y"},
        {QStringLiteral("mailto:someone@pages.test"), "Y"},
        {QStringLiteral("  FTP://127.0.0.1/"), "N"},   // an earlier verdict stays too, whatever it was
    };
    QList<long> ids;
    for (const auto& c : cases) {
        ids << addJudged(c.address, c.address, {{"url_isvalid", c.validBefore}});
        setAddress(ids.last(), c.address);
    }
    // No scheme: still checked as http.
    const long bare = addJudged("bare", QStringLiteral("127.0.0.1:%1/page").arg(server.port()));
    ASSERT_TRUE(check(path, ids + QList<long>{bare}));
    EXPECT_EQ(server.requestCount(), 1);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].address.toStdString());
        EXPECT_EQ(cell(ids[i], "url_isvalid"), cases[i].validBefore);
        EXPECT_EQ(cell(ids[i], "url_isupdated"), "Y");
        EXPECT_EQ(cell(ids[i], "url_dologs"), CUrlChecker::NotWebReason());
        EXPECT_EQ(cell(ids[i], "url_ischecking"), "N");
    }
    EXPECT_EQ(cell(bare, "url_isvalid"), "Y");
    EXPECT_EQ(cell(bare, "url_imp_title"), "web");
    EXPECT_TRUE(postedBoxes(seam).isEmpty());   // nothing failed

    ASSERT_TRUE(deleteInvalid());
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(cell(ids[i], "url_name") != "<no row>", cases[i].validBefore == QLatin1String("Y"))
            << cases[i].address.toStdString();
}

TEST_F(VerdictFixture, ANetworkDownRunChangesNoVerdictAndSaysSoOnce) {
    server.setRoute("/a", LocalHttpServer::Page("a"));
    server.setRoute("/b", LocalHttpServer::Page("b"));
    RefusingPort refusing;
    auto& settings = platform::SettingsStore::instance();
    const struct {
        const char* name;
        bool proxy;   // through a proxy nobody answers at
        QStringList addresses;
    } cases[] = {
        {"proxy unreachable", true, {server.url("/a"), server.url("/b"), server.url("/c")}},
        {"every site refuses", false, {refusing.url("/a"), refusing.url("/b"), refusing.url("/c")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.boxes.clear();
        settings.WriteProfileInt("SystemOption", "HttpProxy", c.proxy ? 1 : 0);
        settings.WriteProfileString("SystemOption", "SvrName", "127.0.0.1");
        settings.WriteProfileInt("SystemOption", "SvrPort", refusing.port());
        QList<long> ids;
        for (const QString& a : c.addresses) ids << addJudged(a, a);
        ASSERT_TRUE(check(path, ids));
        for (long id : ids) {
            EXPECT_EQ(cell(id, "url_isvalid"), "Y");
            EXPECT_EQ(cell(id, "url_isupdated"), "Y");
            EXPECT_TRUE(cell(id, "url_dologs").startsWith("Not checked: the network could not be reached"))
                << cell(id, "url_dologs").toStdString();
            EXPECT_EQ(cell(id, "url_ischecking"), "N");
        }
        // One word for the run, no failure box.
        EXPECT_EQ(postedBoxes(seam), QStringList{CCheckRun::NetworkDownText()});
        ASSERT_TRUE(deleteInvalid());
        for (long id : ids) EXPECT_NE(cell(id, "url_name"), "<no row>");
        file->Exec("delete from tx_url");
    }
}

TEST_F(VerdictFixture, ADeadSiteAmongLiveOnesIsStillInvalid) {
    server.setRoute("/a", LocalHttpServer::Page("a"));
    server.setRoute("/b", LocalHttpServer::Page("b"));
    RefusingPort refusing;
    // The dead site first, so that its failure comes before any answer.
    const long dead = addJudged("dead", refusing.url("/x"));
    const long a = addJudged("a", server.url("/a"));
    const long b = addJudged("b", server.url("/b"));
    ASSERT_TRUE(check(path, {dead, a, b}));
    EXPECT_EQ(cell(dead, "url_isvalid"), "N");
    EXPECT_EQ(cell(dead, "url_isupdated"), "N");
    EXPECT_EQ(cell(dead, "url_dologs"), "Connect to http server error");
    EXPECT_EQ(cell(dead, "url_ischecking"), "N");
    EXPECT_EQ(cell(a, "url_isvalid"), "Y");
    EXPECT_EQ(cell(b, "url_isvalid"), "Y");
    EXPECT_EQ(postedBoxes(seam), QStringList{QStringLiteral("Verification: %1 is invalid!").arg(refusing.url("/x"))});
    ASSERT_TRUE(deleteInvalid());
    EXPECT_EQ(cell(dead, "url_name"), "<no row>");
    EXPECT_EQ(cell(a, "url_name"), "a");
}

TEST_F(VerdictFixture, TryLaterKeepsTheVerdictAndA503WithoutRetryAfterFails) {
    auto busy = LocalHttpServer::Status(429);
    auto later = LocalHttpServer::Status(503);
    later.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("120")));
    server.setRoute("/busy", busy);
    server.setRoute("/later", later);
    server.setRoute("/down", LocalHttpServer::Status(503));
    const struct {
        const char* path;
        const char* valid;
        const char* updated;
        QString log;
    } cases[] = {
        {"/busy", "Y", "Y", QStringLiteral("too many requests")},
        {"/later", "Y", "Y", CUrlChecker::TryLaterReason()},
        {"/down", "N", "N", QStringLiteral("temporarily overloaded")},
    };
    QList<long> ids;
    for (const auto& c : cases) ids << addJudged(c.path, server.url(c.path));
    ASSERT_TRUE(check(path, ids));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_EQ(cell(ids[i], "url_isvalid"), cases[i].valid);
        EXPECT_EQ(cell(ids[i], "url_isupdated"), cases[i].updated);
        EXPECT_EQ(cell(ids[i], "url_dologs"), cases[i].log);
    }
    // The two "try later" pages are said once for the run.
    QStringList boxes = postedBoxes(seam);
    boxes.sort();
    EXPECT_EQ(boxes, (QStringList{CCheckRun::TryLaterText(),
                                  QStringLiteral("Verification: %1 is invalid!").arg(server.url("/down"))}));
    ASSERT_TRUE(deleteInvalid());
    EXPECT_EQ(cell(ids[0], "url_name"), "/busy");
    EXPECT_EQ(cell(ids[1], "url_name"), "/later");
    EXPECT_EQ(cell(ids[2], "url_name"), "<no row>");
}

TEST_F(VerdictFixture, TheLoginOfAnAddressIsSentAndNeverLoggedOrShown) {
    auto members = LocalHttpServer::Page("<title>members</title>");
    members.login = "user:secret";
    server.setRoute("/members", members);
    const QString base = QStringLiteral("http://user:secret@127.0.0.1:%1").arg(server.port());
    const QString masked = QStringLiteral("http://user:***@127.0.0.1:%1").arg(server.port());
    const long ok = addJudged("members", base + "/members");
    // The bookmark's own login wins over the address's.
    const long own = addJudged("own", QStringLiteral("http://nobody:wrong@127.0.0.1:%1/members").arg(server.port()),
                               {{"url_needauth", "Y"}, {"url_authname", "user"}, {"url_authpwd", "secret"}});
    const long gone = addJudged("gone", base + "/missing");
    // A redirect to another host takes no login along.
    auto away = LocalHttpServer::Redirect(302, QStringLiteral("http://localhost:%1/open").arg(server.port()).toUtf8());
    away.login = "user:secret";
    server.setRoute("/away", away);
    server.setRoute("/open", LocalHttpServer::Page("<title>open</title>"));
    const long moved = addJudged("moved", base + "/away");
    ASSERT_TRUE(check(path, {ok, own, gone, moved}));
    EXPECT_EQ(cell(moved, "url_isvalid"), "Y");
    bool sawOpen = false;
    for (const auto& r : server.requests()) {
        if (r.path != "/open") continue;
        sawOpen = true;
        EXPECT_TRUE(r.header("Authorization").isEmpty());
    }
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(cell(ok, "url_isvalid"), "Y");
    EXPECT_EQ(cell(ok, "url_imp_title"), "members");
    EXPECT_EQ(cell(own, "url_isvalid"), "Y");
    EXPECT_EQ(cell(gone, "url_isvalid"), "N");

    const QByteArray log = verdictLog();
    EXPECT_FALSE(log.contains("secret")) << log.constData();
    EXPECT_TRUE(log.contains((masked + "/members,  OK!").toUtf8())) << log.constData();
    const QStringList boxes = postedBoxes(seam);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Verification: %1/missing is invalid!").arg(masked)});
    ASSERT_TRUE(deleteInvalid());
    EXPECT_EQ(cell(ok, "url_name"), "members");
}

TEST_F(VerdictFixture, ATrailingBlankIsTrimmedForTheRequestAndKeptInTheAddress) {
    server.setRoute("/page.html", LocalHttpServer::Page("<title>page</title>"));
    const QString address = server.url("/page.html") + QStringLiteral(" \t ");
    const long id = addJudged("blank", address);
    setAddress(id, address);
    ASSERT_TRUE(check(path, {id}));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().front().target, "/page.html");
    EXPECT_EQ(cell(id, "url_isvalid"), "Y");
    // Cells read back lose their trailing blanks; the bracketed column keeps them.
    EXPECT_EQ(tavlex_test::Scalar(path, QStringLiteral("select '[' || url_address || ']' as v from tx_url where url_id = %1")
                                            .arg(id)),
              "[" + address + "]");
}

TEST_F(VerdictFixture, RedirectChainsUpToTwentyAreFollowedAndTheFinalAddressIsStoredWhole) {
    // /hop<n> sends to /hop<n-1>; /hop0 is the page.
    server.setRoute("/hop0", LocalHttpServer::Page("<title>end</title>"));
    for (int n = 1; n <= 21; ++n)
        server.setRoute("/hop" + QByteArray::number(n), LocalHttpServer::Redirect(302, "/hop" + QByteArray::number(n - 1)));
    const QByteArray longPath = "/" + QByteArray(300, 'p') + ".html";
    server.setRoute(longPath, LocalHttpServer::Page("<title>long</title>"));
    server.setRoute("/to-long", LocalHttpServer::Redirect(301, longPath));
    const long twenty = addJudged("20 hops", server.url("/hop20"));
    const long twentyOne = addJudged("21 hops", server.url("/hop21"));
    const long toLong = addJudged("to long", server.url("/to-long"), {{"url_updateaddr", "Y"}});
    ASSERT_TRUE(check(path, {twenty, twentyOne, toLong}));
    EXPECT_EQ(cell(twenty, "url_isvalid"), "Y");
    EXPECT_EQ(cell(twenty, "url_imp_title"), "end");
    EXPECT_EQ(cell(twentyOne, "url_isvalid"), "N");
    EXPECT_EQ(cell(twentyOne, "url_dologs"), "object temporarily moved");
    EXPECT_EQ(cell(toLong, "url_address"), server.url(QString::fromLatin1(longPath)));
    EXPECT_EQ(cell(toLong, "url_imp_addr"), server.url(QString::fromLatin1(longPath)));

    // The stored address is checked again as it stands.
    server.setRoute("/to-long", LocalHttpServer::Status(404));
    ASSERT_TRUE(check(path, {toLong}));
    EXPECT_EQ(cell(toLong, "url_isvalid"), "Y");
    ASSERT_TRUE(deleteInvalid());
    EXPECT_EQ(cell(toLong, "url_name"), "to long");
    EXPECT_EQ(cell(twenty, "url_name"), "20 hops");
}

TEST_F(VerdictFixture, APageLastModifiedInTheRepeatedHourIsNotUpdatedAgain) {
    // 00:30 GMT on 2025-10-26 is 02:30 summer time in Berlin; at 03:00 the
    // clocks go back and 02:30 comes once more, an hour later.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    auto page = LocalHttpServer::Page("<title>same</title>");
    page.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Sun, 26 Oct 2025 00:30:00 GMT")));
    server.setRoute("/same", page);
    const struct {
        const char* name;
        const char* storedTime;
        const char* firstUpdated;
    } cases[] = {
        {"stored by an earlier check", "2025-10-26 02:30:00", "N"},
        {"never checked", "1971-01-01 00:00:00", "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long id = addJudged(c.name, server.url("/same"),
                                  {{"url_isupdated", "N"}, {"url_lastmfytime", c.storedTime},
                                   {"url_doclen", QString::number(page.body.size())},
                                   {"url_do_update", "Y"}, {"url_show_msgbox", "Y"}});
        ASSERT_TRUE(check(path, {id}));
        EXPECT_EQ(cell(id, "url_isupdated"), c.firstUpdated);
        EXPECT_EQ(cell(id, "url_lastmfytime"), "2025-10-26 02:30:00");
        EXPECT_EQ(postedBoxes(seam).size(), c.firstUpdated == QLatin1String("Y") ? 1 : 0);
        seam.boxes.clear();
        for (int again = 0; again < 2; ++again) {
            ASSERT_TRUE(check(path, {id}));
            EXPECT_EQ(cell(id, "url_isupdated"), "N");
            EXPECT_EQ(cell(id, "url_lastmfytime"), "2025-10-26 02:30:00");
        }
        EXPECT_TRUE(postedBoxes(seam).isEmpty());   // no update action ran
    }
}

namespace {

// A message seam whose boxes stay open, each in a wait of its own as a real
// box's exec is, until closeWhen holds.
class HeldBoxSeam : public platform::IMessageSeam {
public:
    HeldBoxSeam() { platform::SetMessageSeam(this); }
    ~HeldBoxSeam() override { platform::SetMessageSeam(nullptr); }

    int MessageBox(QWidget*, const QString& text, const QString&, unsigned) override {
        texts << text;
        maxDepth = std::max(maxDepth, ++depth);
        QEventLoop wait;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closeWhen && closeWhen()) wait.quit();
        });
        poll.start(10);
        wait.exec();
        --depth;
        return platform::IDOK;
    }
    QStringList ChooseFiles(QWidget*, const platform::FileDialogRequest&) override { return {}; }

    std::function<bool()> closeWhen;
    QStringList texts;
    int depth = 0;
    int maxDepth = 0;
};

} // namespace

TEST_F(VerdictFixture, TwoHundredFailingChecksStackNoBoxesAndAtMostSixStand) {
    HeldBoxSeam held;
    QList<long> ids;
    for (int i = 0; i < 200; ++i) ids << addJudged(QString::number(i), server.url(QStringLiteral("/gone%1").arg(i)));
    // The first box stays open (its wait lets the rest of the program go on)
    // until every check has failed and their boxes have been posted.
    int doneTicks = 0;
    int mostWaiting = 0;
    held.closeWhen = [&] {
        mostWaiting = std::max(mostWaiting, platform::PostedBoxesWaiting());
        if (scheduler.GetCompleted() >= 200 && !scheduler.IsChecking()) ++doneTicks;
        return doneTicks > 20;
    };
    scheduler.Enqueue(path, ids);
    ASSERT_TRUE(scheduler.StartSchedule());
    QElapsedTimer t;
    t.start();
    while (doneTicks <= 20 && t.elapsed() < 90000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GT(doneTicks, 20);
    EXPECT_EQ(mostWaiting, platform::kMaxPostedBoxes);
    while (platform::PostedBoxesWaiting() > 0 && t.elapsed() < 90000) QCoreApplication::processEvents();
    EXPECT_EQ(held.maxDepth, 1);
    ASSERT_EQ(held.texts.size(), platform::kMaxPostedBoxes);
    for (const QString& text : held.texts) EXPECT_TRUE(text.startsWith("Verification: ")) << text.toStdString();
    EXPECT_TRUE(held.texts.last().endsWith(QStringLiteral("\n\nand %1 more").arg(200 - platform::kMaxPostedBoxes)))
        << held.texts.last().toStdString();
    EXPECT_EQ(cell(ids.last(), "url_isvalid"), "N");
}

TEST_F(VerdictFixture, TitleAsNameTakesTheTitleAsThePageShowsIt) {
    const struct {
        const char* page;
        const char* name;
    } cases[] = {
        {"<title>Pages &amp; more</title>", "Pages & more"},
        {"<title>\r\n    Caf&eacute; &#8211; the\r\n    menu\r\n</title>", "Caf\xC3\xA9 \xE2\x80\x93 the menu"},
        {"<title><b>Bold</b> &lt;news&gt;</title>", "Bold <news>"},
        {"<title>&nbsp;x&#x27;s&nbsp;</title>", "x's"},
    };
    QList<long> ids;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QByteArray route = "/t" + QByteArray::number(i);
        server.setRoute(route, LocalHttpServer::Page(cases[i].page));
        ids << addJudged("old", server.url(QString::fromLatin1(route)), {{"url_updatettl", "Y"}});
    }
    ASSERT_TRUE(check(path, ids));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].page);
        EXPECT_EQ(cell(ids[i], "url_name"), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(cell(ids[i], "url_imp_title"), QString::fromUtf8(cases[i].name));
    }
}

TEST_F(VerdictFixture, ThePageEncodingComesFromItsMarkThenItsHeaderThenItsMeta) {
    const QString title = QStringLiteral("Caf\u00E9 \u00E0 la cr\u00E8me");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray wide = utf16.encode(QStringLiteral("<html><head><title>") + title +
                                         QStringLiteral("</title><meta name=\"keywords\" content=\"k\"></head></html>"));
    const QByteArray latin = "<title>Caf\xE9 \xE0 la cr\xE8me</title>";
    const QByteArray lateMeta = "<html><head><!-- " + QByteArray(6000, '-') +
                                " --><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">" + latin +
                                "</head><body>charset=koi8-r is only text here</body></html>";
    const QByteArray wrongHeader = "<head><meta charset=\"iso-8859-1\">" + latin + "</head>";
    const QByteArray sjis = "<meta charset=\"shift_jis\"><title>\x93\xfa\x96\x7b</title>";   // 日本
    const struct {
        const char* name;
        QByteArray body;
        QByteArray type;
        QString title;
    } cases[] = {
        {"UTF-16 with its mark", wide, "text/html", title},
        {"meta charset past 4 KB", lateMeta, "text/html", title},
        {"header charset the body does not match", wrongHeader, "text/html; charset=utf-8", title},
        {"Shift_JIS by its meta", sjis, "text/html", QStringLiteral("\u65E5\u672C")},
        {"cp1252 without a word", "<title>\x93quoted\x94</title>", "text/html", QStringLiteral("\u201Cquoted\u201D")},
    };
    QList<long> ids;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QByteArray route = "/e" + QByteArray::number(i);
        server.setRoute(route, LocalHttpServer::Page(cases[i].body, cases[i].type));
        ids << addJudged("old", server.url(QString::fromLatin1(route)), {{"url_updatettl", "Y"}});
    }
    ASSERT_TRUE(check(path, ids));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cell(ids[i], "url_imp_title"), cases[i].title);
        EXPECT_EQ(cell(ids[i], "url_name"), cases[i].title);
    }
    EXPECT_EQ(cell(ids[0], "url_imp_keywds"), "k");
}

TEST_F(VerdictFixture, TheSavedCopyOfALongPageIsWholeAndALongServerNameFits) {
    const QString folderPath = tavlex_test::MakeTempSubdir("copies");
    QByteArray big = "<html><title>big</title><body>";
    while (big.size() < 6 * 1024 * 1024) big += "<p>" + QByteArray::number(big.size()) + " lorem ipsum dolor</p>\n";
    big += "</body><!-- the end --></html>";
    server.setRoute("/big", LocalHttpServer::Page(big));
    const QMap<QString, QString> copyOn{{"url_do_update", "Y"}, {"url_downld_file", "Y"}, {"url_downld_path", folderPath},
                                        {"url_isupdated", "N"}};
    const long id = addJudged("big", server.url("/big"), copyOn);
    // A server name of 250 characters (localhost answers for every name below it).
    const QString longHost = QString(60, QLatin1Char('a')) + "." + QString(60, QLatin1Char('b')) + "." +
                             QString(60, QLatin1Char('c')) + "." + QString(60, QLatin1Char('d')) + ".localhost";
    server.setRoute("/small", LocalHttpServer::Page("<title>small</title>"));
    const long named = addJudged("long name", QStringLiteral("http://%1:%2/small").arg(longHost).arg(server.port()), copyOn);
    ASSERT_TRUE(check(path, {id, named}));
    EXPECT_EQ(cell(id, "url_isupdated"), "Y");
    EXPECT_EQ(cell(id, "url_doclen"), QString::number(big.size()));

    const QFileInfoList copies = QDir(folderPath).entryInfoList(QDir::Files, QDir::Name);
    QByteArray bigCopy, smallCopy;
    for (const QFileInfo& info : copies) {
        QFile f(info.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_LE(info.fileName().toUtf8().size(), 255);
        (info.fileName().startsWith("127.0.0.1") ? bigCopy : smallCopy) = f.readAll();
    }
    EXPECT_EQ(bigCopy.size(), big.size());
    EXPECT_TRUE(bigCopy == big);
    ASSERT_EQ(cell(named, "url_isvalid"), "Y");
    EXPECT_EQ(smallCopy, "<title>small</title>");
}
