/*
 * Checks how the wave player handles and reports errors, with message boxes caught by a fake seam.
 * A failed Play returns an MCI error code, shows that code's text in a box captioned with the
 * application name, and leaves no open element. A static override makes the output device look
 * missing. Errors and plays that start on a worker thread are carried over to the UI thread, so
 * their boxes only appear once the test spins the event loop with QTRY_COMPARE.
 */
#include "util/CWavePlayer.h"

#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Writes the bytes to a file in a temporary folder and returns its path; whether the open succeeds
// is not checked.
QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = tavlex_test::MakeTempSubdir("wave") + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

TEST(CWavePlayer, BadFilesAreReportedAndLeaveNoElement) {
    tavlex_test::FakeMessageSeam seam;
    CWavePlayer player;
    // An empty path is reported the same way as a missing file.
    const struct { QString path; quint32 error; } cases[] = {
        {tavlex_test::MakeTempSubdir("wave") + "/missing.wav", CWavePlayer::MCIERR_FILE_NOT_FOUND},
        {WriteFile("text.wav", "this is not a wave file"), CWavePlayer::MCIERR_INVALID_FILE},
        {QString(), CWavePlayer::MCIERR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so each failing Play is seen to raise exactly one box.
        seam.boxes.clear();
        EXPECT_EQ(player.Play(nullptr, c.path), c.error) << c.path.toStdString();
        EXPECT_EQ(player.Element(), 0u);
        ASSERT_EQ(seam.boxes.size(), 1u);
        EXPECT_EQ(seam.boxes[0].text, CWavePlayer::MciErrorText(c.error));
        EXPECT_EQ(seam.boxes[0].caption, QCoreApplication::applicationName());
    }
}

TEST(CWavePlayer, MissingOutputDeviceIsAnErrorNotSilence) {
    tavlex_test::FakeMessageSeam seam;
    // 0 makes the device look missing, and -1 at the end of the test returns to the normal
    // behaviour.
    CWavePlayer::SetAudioAvailableOverride(0);
    CWavePlayer player;
    EXPECT_EQ(player.OpenDevice(), CWavePlayer::MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(player.Device(), 0u);
    // The length 16 must be given because the literal holds zero bytes.
    QByteArray wav("RIFF\x24\0\0\0WAVEfmt ", 16);
    EXPECT_EQ(player.Play(nullptr, WriteFile("ok.wav", wav)), CWavePlayer::MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(player.Element(), 0u);
    // Two boxes: one from OpenDevice and one from Play.
    EXPECT_EQ(seam.boxes.size(), 2u);
    CWavePlayer::SetAudioAvailableOverride(-1);
}

TEST(CWavePlayer, ErrorOnAnotherThreadIsShownOnTheUiThread) {
    tavlex_test::FakeMessageSeam seam;
    quint32 result = 0;
    QThread* worker = QThread::create([&result]() {
        CWavePlayer player;
        result = player.Play(nullptr, "/nonexistent/folder/sound.wav");
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(result, CWavePlayer::MCIERR_FILE_NOT_FOUND);
    // The worker must not open a box itself; QTRY_COMPARE then runs events until the box posted to
    // the UI thread shows.
    EXPECT_TRUE(seam.boxes.empty()) << "no box may open on the worker thread";
    QTRY_COMPARE(seam.boxes.size(), size_t(1));
    EXPECT_EQ(seam.boxes[0].text, CWavePlayer::MciErrorText(CWavePlayer::MCIERR_FILE_NOT_FOUND));
}

TEST(CWavePlayer, PlayFromAnotherThreadIsPostedToTheUiThread) {
    tavlex_test::FakeMessageSeam seam;
    CWavePlayer::SetAudioAvailableOverride(0);   // the posted play then fails on the UI thread
    const QString path = WriteFile("ok.wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16));
    quint32 result = 1;
    quint32 element = 0;
    QThread* worker = QThread::create([&]() {
        // Static, so the player still exists when the posted play runs on the UI thread after the
        // worker has ended.
        static CWavePlayer player;   // outlives the thread, as a shared player does
        result = player.Play(nullptr, path);
        element = player.Element();
    });
    worker->start();
    worker->wait();
    delete worker;
    // On the worker, Play returns 0 and holds an element. The missing device is reported later, by
    // the UI thread's box.
    EXPECT_EQ(result, 0u) << "the file is sound; playing it is the UI thread's part";
    EXPECT_NE(element, 0u);
    EXPECT_TRUE(seam.boxes.empty());
    QTRY_COMPARE(seam.boxes.size(), size_t(1));
    EXPECT_EQ(seam.boxes[0].text, CWavePlayer::MciErrorText(CWavePlayer::MCIERR_DEVICE_NOT_READY));
    CWavePlayer::SetAudioAvailableOverride(-1);
}

TEST(CWavePlayer, UnknownErrorTextAndZeroShowNothing) {
    tavlex_test::FakeMessageSeam seam;
    // 0 means no error and shows nothing, while an unknown code shows the text "Unknown Error".
    CWavePlayer::ShowMciError(0);
    EXPECT_TRUE(seam.boxes.empty());
    CWavePlayer::ShowMciError(12345);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "Unknown Error");
}

} // namespace
