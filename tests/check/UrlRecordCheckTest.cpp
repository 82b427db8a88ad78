#include "check/CUrlCheckItem.h"
#include "check/CUrlChecker.h"
#include "check/CUrlRecordCheck.h"
#include "check/IUrlActionSink.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <ctime>

using tavlex_test::LocalHttpServer;

namespace {

class CountingSink : public IUrlActionSink {
public:
    void ShowMessage(const QString& text) override { boxes << text; }
    void PlayWave(const QString&) override {}
    void SendMail(const QString&, const QString&, const QString&) override {}
    bool SaveCopy(const QString&, const QByteArray&) override { return true; }
    QStringList boxes;
};

TEST(UrlRecordCheck, RecordGoesInAndComesOutChecked) {
    // Stored times are local: one hour east of UTC, no summer time.
    qputenv("TZ", "CET-1");
    tzset();
    LocalHttpServer server;
    auto page = LocalHttpServer::Page("<title>Fresh</title><meta name=\"keywords\" content=\"k1\">"
                                      "<meta name=\"description\" content=\"d1\">");
    page.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
    server.setRoute("/new", page);
    server.setRoute("/old", LocalHttpServer::Redirect(301, "/new"));

    CountingSink sink;
    CUrlChecker engine;
    engine.SetActionSink(&sink);

    CUrlCheckItem item;
    item.url_name = QStringLiteral("My page");
    item.url_address = QStringLiteral("127.0.0.1:%1/old").arg(server.port());
    item.url_updatettl = 'Y';
    item.url_updateaddr = 'Y';
    item.url_do_update = item.url_show_msgbox = 'Y';
    item.url_dologs = QStringLiteral("earlier failure");

    ASSERT_TRUE(CUrlRecordCheck::Run(engine, item));
    EXPECT_EQ(item.url_isvalid, 'Y');
    EXPECT_EQ(item.url_isupdated, 'Y');   // the first check of a dated page
    EXPECT_EQ(item.url_name, QStringLiteral("Fresh"));
    EXPECT_EQ(item.url_address, server.url("/new"));
    EXPECT_EQ(item.url_imp_addr, server.url("/new"));
    EXPECT_EQ(item.url_imp_title, QStringLiteral("Fresh"));
    EXPECT_EQ(item.url_imp_keywds, QStringLiteral("k1"));
    EXPECT_EQ(item.url_imp_desc, QStringLiteral("d1"));
    EXPECT_EQ(item.url_doctype, QStringLiteral("text/html"));
    EXPECT_EQ(item.url_doclen, qint32(page.body.size()));
    EXPECT_EQ(item.url_lastmfytime, QStringLiteral("2015-10-21 08:28:00"));
    EXPECT_TRUE(item.url_dologs.isEmpty());
    EXPECT_EQ(sink.boxes, QStringList{QStringLiteral("URL: %1 has been updated!").arg(server.url("/new"))});

    // The same record again: nothing changed, no action.
    ASSERT_TRUE(CUrlRecordCheck::Run(engine, item));
    EXPECT_EQ(item.url_isupdated, 'N');
    EXPECT_EQ(sink.boxes.size(), 1);

    // The page goes away: invalid, with the reason; page facts kept.
    server.setRoute("/new", LocalHttpServer::Status(404));
    EXPECT_FALSE(CUrlRecordCheck::Run(engine, item));
    EXPECT_EQ(item.url_isvalid, 'N');
    EXPECT_EQ(item.url_isupdated, 'N');
    EXPECT_EQ(item.url_dologs, QStringLiteral("object not found"));
    EXPECT_EQ(item.url_imp_title, QStringLiteral("Fresh"));
    EXPECT_EQ(item.url_name, QStringLiteral("Fresh"));
}

// One engine checks one page after another, as a check thread does: what a
// page lacks (a title, a Last-Modified header) leaves the record's own
// value, never an empty one, the page before's, or the start of the clock.
TEST(UrlRecordCheck, WhatAPageLacksLeavesTheRecordsValue) {
    qputenv("TZ", "CET-1");
    tzset();
    LocalHttpServer server;
    auto dated = [](const QByteArray& body) {
        auto page = LocalHttpServer::Page(body);
        page.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
        return page;
    };
    server.setRoute("/titled", LocalHttpServer::Page("<title>Titled</title>"));
    server.setRoute("/untitled", LocalHttpServer::Page("<p>no title</p>"));
    server.setRoute("/dated", dated("<p>dated</p>"));
    const struct {
        const char* path;
        const char* name;         // the record's name, title as name on
        const char* storedTime;   // url_lastmfytime before the check
        const char* wantName;
        const char* wantTime;
    } cases[] = {
        {"/titled", "Mine", "", "Titled", ""},
        {"/untitled", "Keep me", "", "Keep me", ""},                               // no title, no date
        {"/untitled", "Keep me", "2020-05-06 07:08:09", "Keep me", "2020-05-06 07:08:09"},
        {"/dated", "Dated", "", "Dated", "2015-10-21 08:28:00"},
        {"/dated", "Dated", "2020-05-06 07:08:09", "Dated", "2015-10-21 08:28:00"},
        {"/titled", "Mine", "1971-01-01 00:00:00", "Titled", "1971-01-01 00:00:00"},   // the record default
    };
    CountingSink sink;
    CUrlChecker engine;
    engine.SetActionSink(&sink);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.name + " " + c.storedTime);
        CUrlCheckItem item;
        item.url_name = QString::fromUtf8(c.name);
        item.url_address = server.url(QString::fromUtf8(c.path));
        item.url_updatettl = 'Y';
        item.url_lastmfytime = QString::fromUtf8(c.storedTime);
        ASSERT_TRUE(CUrlRecordCheck::Run(engine, item));
        EXPECT_EQ(item.url_name.toStdString(), c.wantName);
        EXPECT_EQ(item.url_lastmfytime.toStdString(), c.wantTime);
    }
}

} // namespace
