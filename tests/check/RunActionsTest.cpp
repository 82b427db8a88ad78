#include "check/CUrlActionSink.h"
#include "check/CUrlChecker.h"
#include "check/IUrlActionSink.h"
#include "support/FullDisk.h"
#include "support/LocalHttpServer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using tavlex_test::LocalHttpServer;

namespace {

class RecordingSink : public IUrlActionSink {
public:
    void ShowMessage(const QString& text) override { calls << QStringLiteral("box|") + text; }
    void PlayWave(const QString& path) override { calls << QStringLiteral("wave|") + path; }
    void SendMail(const QString& to, const QString& subject, const QString& body) override {
        calls << QStringLiteral("mail|%1|%2|%3").arg(to, subject, body);
    }
    bool SaveCopy(const QString& path, const QByteArray& bytes) override {
        calls << QStringLiteral("save|") + path;
        saved = bytes;
        return true;
    }
    QStringList calls;
    QByteArray saved;
};

UrlActionSettings allOn() {
    UrlActionSettings a;
    a.do_update = a.do_failed = a.show_msgbox = a.play_wave = a.send_mail = a.mail_whys = a.downld_file = 'Y';
    a.wave_path = QStringLiteral("/sounds/ding.wav");
    a.mailto = QStringLiteral("me@pages.test");
    a.downld_path = QStringLiteral("/copies/");
    return a;
}

TEST(RunActions, DecisionTable) {
    LocalHttpServer server;
    server.setRoute("/page", LocalHttpServer::Page("<p>\r\nline\r\n</p>"));   // 15 bytes
    const QString page = server.url("/page");
    const QString gone = server.url("/gone");
    const QString prefix = QStringLiteral("/copies/127.0.0.1");

    UrlActionSettings boxAndMailNoAddress;
    boxAndMailNoAddress.do_update = boxAndMailNoAddress.show_msgbox = boxAndMailNoAddress.send_mail = 'Y';
    UrlActionSettings updateOff = allOn();
    updateOff.do_update = 'N';
    UrlActionSettings failedOff = allOn();
    failedOff.do_failed = 'N';
    UrlActionSettings noReason = allOn();
    noReason.mail_whys = 'N';
    UrlActionSettings noFolder = allOn();
    noFolder.downld_path.clear();

    const struct {
        const char* name;
        QString address;
        qint32 storedLength;
        UrlActionSettings actions;
        QStringList expected;   // "save|" entries are matched by prefix
    } cases[] = {
        {"changed: box only when the mail has no address", page, 0, boxAndMailNoAddress,
         {QStringLiteral("box|URL: %1 has been updated!").arg(page)}},
        {"changed: all in order", page, 0, allOn(),
         {QStringLiteral("box|URL: %1 has been updated!").arg(page), QStringLiteral("wave|/sounds/ding.wav"),
          QStringLiteral("mail|me@pages.test|URL has been updated\u2026\u2026|Verification : %1 has been updated!").arg(page),
          QStringLiteral("save|") + prefix}},
        {"changed: no folder, no copy", page, 0, noFolder,
         {QStringLiteral("box|URL: %1 has been updated!").arg(page), QStringLiteral("wave|/sounds/ding.wav"),
          QStringLiteral("mail|me@pages.test|URL has been updated\u2026\u2026|Verification : %1 has been updated!").arg(page)}},
        {"unchanged: nothing", page, 15, allOn(), {}},
        {"changed, update actions off: nothing", page, 0, updateOff, {}},
        {"failed, failure actions off: nothing", gone, 0, failedOff, {}},
        {"failed: box, sound, mail with reason, no copy", gone, 0, allOn(),
         {QStringLiteral("box|Verification: %1 is invalid!").arg(gone), QStringLiteral("wave|/sounds/ding.wav"),
          QStringLiteral("mail|me@pages.test|URL is invalid\u2026\u2026|Verification : %1 is invalid!\nreason : object not found").arg(gone)}},
        {"failed: mail without reason", gone, 0, noReason,
         {QStringLiteral("box|Verification: %1 is invalid!").arg(gone), QStringLiteral("wave|/sounds/ding.wav"),
          QStringLiteral("mail|me@pages.test|URL is invalid\u2026\u2026|Verification : %1 is invalid!").arg(gone)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        CUrlChecker engine;
        engine.SetActionSink(&sink);
        engine.m_actionSettings = c.actions;
        engine.SetAddress(c.address);
        engine.SetStoredLength(c.storedLength);
        engine.Check();
        ASSERT_EQ(sink.calls.size(), c.expected.size()) << sink.calls.join(QStringLiteral("\n")).toStdString();
        for (int i = 0; i < c.expected.size(); ++i) {
            if (c.expected[i].startsWith(QLatin1String("save|"))) {
                EXPECT_TRUE(sink.calls[i].startsWith(c.expected[i])) << sink.calls[i].toStdString();
                EXPECT_TRUE(sink.calls[i].endsWith(QLatin1String(".htm")));
                EXPECT_EQ(sink.saved, QByteArray("<p>\r\nline\r\n</p>"));   // bytes as received
            } else {
                EXPECT_EQ(sink.calls[i], c.expected[i]);
            }
        }
    }
}

TEST(RunActions, FailureReasonLineForAnUnknownCodeIsEmpty) {
    // A 601 has a reason; a status outside the table (418) has none.
    LocalHttpServer server;
    server.setRoute("/teapot", LocalHttpServer::Status(418));
    RecordingSink sink;
    CUrlChecker engine;
    engine.SetActionSink(&sink);
    UrlActionSettings a;
    a.do_failed = a.send_mail = a.mail_whys = 'Y';
    a.mailto = QStringLiteral("me@pages.test");
    engine.m_actionSettings = a;
    engine.SetAddress(server.url("/teapot"));
    EXPECT_FALSE(engine.Check());
    ASSERT_EQ(sink.calls.size(), 1);
    EXPECT_TRUE(sink.calls[0].endsWith(QLatin1String("is invalid!\nreason : "))) << sink.calls[0].toStdString();
}

TEST(RunActions, SavedCopiesKeepBytesAndNeverOverwrite) {
    const QString dir = tavlex_test::MakeTempSubdir(QStringLiteral("copies"));
    const QString path = dir + QStringLiteral("/pages2003_03_28_14_05_09.htm");
    auto& sink = CUrlActionSink::instance();
    ASSERT_TRUE(sink.SaveCopy(path, QByteArray("first\r\n")));
    ASSERT_TRUE(sink.SaveCopy(path, QByteArray("second\n")));
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    QFile a(path), b(dir + QLatin1Char('/') + files.last());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("first\r\n"));
    EXPECT_EQ(b.readAll(), QByteArray("second\n"));
    EXPECT_NE(b.fileName(), path);
    EXPECT_TRUE(b.fileName().endsWith(QLatin1String(".htm")));

    EXPECT_FALSE(sink.SaveCopy(dir + QStringLiteral("/missing/x.htm"), QByteArray("x")));

    // A copy the disk has no room for is no copy: nothing cut is left.
    {
        tavlex_test::DiskFillsAfter full(100);
        EXPECT_FALSE(sink.SaveCopy(path, QByteArray(5000, 'p')));
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
}

} // namespace

namespace {

TEST(RunActions, APasswordInTheAddressIsMaskedInBoxesAndMails) {
    LocalHttpServer server;
    auto members = LocalHttpServer::Page("<title>in</title>");
    members.login = "user:secret";
    server.setRoute("/in", members);
    const QString base = QStringLiteral("http://user:secret@127.0.0.1:%1").arg(server.port());
    const QString masked = QStringLiteral("http://user:***@127.0.0.1:%1").arg(server.port());
    const struct {
        const char* path;   // a new page (no length stored) is updated
        QStringList calls;
    } cases[] = {
        {"/in",
         {"box|URL: " + masked + "/in has been updated!",
          "mail|me@pages.test|URL has been updated\u2026\u2026|Verification : " + masked + "/in has been updated!"}},
        {"/out",
         {"box|Verification: " + masked + "/out is invalid!",
          "mail|me@pages.test|URL is invalid\u2026\u2026|Verification : " + masked +
              "/out is invalid!\nreason : object not found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingSink sink;
        CUrlChecker engine;
        engine.SetActionSink(&sink);
        UrlActionSettings a = allOn();
        a.play_wave = a.downld_file = 'N';
        engine.m_actionSettings = a;
        engine.SetAddress(base + QString::fromLatin1(c.path));
        engine.Check();
        EXPECT_EQ(sink.calls, c.calls);
        EXPECT_FALSE(sink.calls.join(QString()).contains(QStringLiteral("secret")));
    }
}

} // namespace
