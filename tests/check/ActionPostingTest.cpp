/*
 * Checks that a message box and a mail failure raised on a check thread are posted to the event
 * loop instead of being shown there. The worker returns before any box exists, and both boxes
 * arrive in order once events run.
 */
#include "check/CMapiMail.h"
#include "check/CUrlActionSink.h"
#include "support/FakeMessageSeam.h"
#include "support/FakePrograms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <thread>

namespace {

TEST(ActionPosting, BoxesFromACheckThreadArePostedAndNeverWaitedFor) {
    tavlex_test::FakeMessageSeam boxes;
    tavlex_test::FakePrograms bin;
    // The failure box expected below is what sending through this fake gives.
    bin.add(QStringLiteral("sendmail"), 1);
    CMapiMail::SetProgramSearchPath({bin.dir()});

    std::thread worker([] {
        CUrlActionSink::instance().ShowMessage(QStringLiteral("URL: http://pages.test/ has been updated!"));
        CUrlActionSink::instance().SendMail(QStringLiteral("me@pages.test"), QStringLiteral("s"), QStringLiteral("b"));
    });
    worker.join();   // returned without anyone answering a box
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(bin.wasRun(QStringLiteral("sendmail")));

    QElapsedTimer t;
    t.start();
    // Runs events for up to 5 s while the two posted boxes arrive.
    while (boxes.boxes.size() < 2 && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("URL: http://pages.test/ has been updated!"),
                                          QStringLiteral("Send Mail failed to send message.")}));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Tavlex"));
    // Cleared so that later tests don't find the fake program.
    CMapiMail::SetProgramSearchPath({});
}

} // namespace
