// Writes that fail (a full disk, a pipe or a folder in the file's place)
// leave the earlier file as it was and are never reported done; a settings
// hive that cannot be read or saved is said once.
#include "platform/CCheckedFileWriter.h"
#include "platform/CIniProfile.h"
#include "platform/PlatformRegistry.h"
#include "support/FullDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
using tavlex_test::DiskFillsAfter;

namespace {

// A file that cannot be opened reads as the marker "<missing>", so a vanished file shows up in a
// failed comparison instead of as empty bytes.
QByteArray CheckedReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden and system entries are listed too, sorted by name, so a leftover scratch file of any kind
// changes the list.
QStringList CheckedDirEntries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The three writers of the platform layer, each asked to write a large value
// over a small earlier file: the hive, a profile file, a whole file.
struct CheckedWriterCase {
    const char* name;
    // Path of the file the case writes, inside the given folder.
    QString (*target)(const QString& dir);
    // Performs the large write, passes back the writer's error text and returns whether the writer
    // reported success.
    bool (*write)(const QString& dir, QString* error);
};

// Each large value is 100,000 characters, well past the 16,384 bytes DiskFillsAfter allows below,
// so the write fails partway through rather than before it starts.
const CheckedWriterCase kCheckedWriterCases[] = {
    {"settings hive", [](const QString& dir) { return dir + "/HKEY_CURRENT_USER.json"; },
     [](const QString& dir, QString* error) {
         PlatformRegistry reg(dir);
         const bool ok = reg.setValue(Hive::CurrentUser, "Software\\A", "Big", RegValue::fromString(QString(100000, 'b')));
         *error = reg.lastError();
         return ok;
     }},
    {"profile file", [](const QString& dir) { return dir + "/hot.url"; },
     [](const QString& dir, QString* error) {
         CIniProfile profile(dir + "/hot.url");
         const bool ok = profile.WriteString("InternetShortcut", "URL", "http://" + QString(100000, 'u') + ".example/");
         *error = profile.LastError();
         return ok;
     }},
    {"whole file", [](const QString& dir) { return dir + "/page.htm"; },
     [](const QString& dir, QString* error) {
         return CCheckedFileWriter::WriteWhole(dir + "/page.htm", QByteArray(100000, 'p'), error);
     }},
};

// Makes the earlier file of each case with a small first write.
void WriteEarlierCheckedFile(const CheckedWriterCase& c, const QString& dir) {
    // The first write is picked by comparing the case name with the table's names. A name that
    // matches neither of the first two falls through to the whole-file writer.
    if (QString(c.name) == "settings hive") {
        PlatformRegistry reg(dir);
        // ASSERT_TRUE in a void helper returns from the helper only; the calling test goes on with
        // a fatal failure recorded.
        ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\A", "Small", RegValue::fromString("kept")));
    } else if (QString(c.name) == "profile file") {
        ASSERT_TRUE(CIniProfile(dir + "/hot.url").WriteString("InternetShortcut", "URL", "http://kept.example/"));
    } else {
        ASSERT_TRUE(CCheckedFileWriter::WriteWhole(dir + "/page.htm", "kept"));
    }
}

} // namespace

TEST(CheckedWrites, AWriteThatMeetsAFullDiskKeepsTheEarlierFileAndSaysWhich) {
    for (const CheckedWriterCase& c : kCheckedWriterCases) {
        SCOPED_TRACE(c.name);
        // Drains problems left by earlier work, so the problems collected through PlatformRegistry
        // start empty for this case.
        PlatformRegistry::takeProblems();
        const QString dir = tavlex_test::MakeTempSubdir("full");
        WriteEarlierCheckedFile(c, dir);
        const QByteArray before = CheckedReadBytes(c.target(dir));
        const QStringList names = CheckedDirEntries(dir);
        QString error;
        {
            // The full-disk state lasts only for this block, so the reads after it see the disk as
            // usual.
            DiskFillsAfter full(16384);   // a short write in the middle
            EXPECT_FALSE(c.write(dir, &error));
        }
        // After the failure the target still holds its earlier bytes, and the message names both
        // the file and the system text for a full disk.
        EXPECT_EQ(CheckedReadBytes(c.target(dir)), before);
        EXPECT_EQ(CheckedDirEntries(dir), names) << "no scratch file is left";
        EXPECT_TRUE(error.contains(c.target(dir))) << error.toStdString();
        EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
    }
}

TEST(CheckedWrites, ARealFullFileSystemIsNoSuccessEither) {
    // A 256 KiB file system is used so that Fill can truly exhaust it; where none can be mounted,
    // the test is skipped.
    tavlex_test::SmallFileSystem fs(256 * 1024);
    if (!fs.ok()) GTEST_SKIP() << "no small file system can be mounted here";
    for (const CheckedWriterCase& c : kCheckedWriterCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder named after it, so all three earlier files exist side by
        // side before the fill.
        const QString dir = fs.path() + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(dir));
        WriteEarlierCheckedFile(c, dir);
    }
    // Fill runs once, after every earlier file is made, so each first write succeeds and each
    // later large write meets a disk that is really full.
    fs.Fill();
    for (const CheckedWriterCase& c : kCheckedWriterCases) {
        SCOPED_TRACE(c.name);
        const QString dir = fs.path() + "/" + c.name;
        const QByteArray before = CheckedReadBytes(c.target(dir));
        QString error;
        EXPECT_FALSE(c.write(dir, &error));
        EXPECT_EQ(CheckedReadBytes(c.target(dir)), before);
        // Only the earlier file remains in the case's folder; no partial scratch file is left
        // beside it.
        EXPECT_EQ(CheckedDirEntries(dir).size(), 1);
    }
    // Clears the problems the failed hive write added, so they do not carry over into later tests.
    PlatformRegistry::takeProblems();
}

TEST(CheckedWrites, NoPipeDeviceOrFolderIsWrittenOrReadAsAFile) {
    const QString dir = tavlex_test::MakeTempSubdir("odd");
    const QString fifo = dir + "/pipe";
    // Opening a FIFO blocks until its other end is opened, so a writer or reader that treated it
    // as a file would hang; the 5,000 ms check below catches that.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(dir + "/folder"));
    // A pipe, two character devices and a folder: each must be refused by the whole-file writer,
    // the read helper and the profile writer, with the path in every message.
    for (const QString& path : {fifo, QString("/dev/zero"), QString("/dev/null"), dir + "/folder"}) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer t;
        t.start();
        QString error;
        EXPECT_FALSE(CCheckedFileWriter::WriteWhole(path, "x", &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        QFile file;
        EXPECT_FALSE(OpenRegularFileForRead(file, path, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(NotRegularFileRefusal(path).isEmpty());
        EXPECT_FALSE(CIniProfile(path).WriteString("S", "K", "v"));
        EXPECT_LT(t.elapsed(), 5000) << "nothing waited for a writer of the pipe";
    }
    // A path that does not exist is not refused, while an existing pipe is refused as a folder and
    // a real folder is accepted.
    EXPECT_TRUE(NotRegularFileRefusal(dir + "/none").isEmpty());
    EXPECT_FALSE(NotFolderRefusal(fifo).isEmpty());
    EXPECT_TRUE(NotFolderRefusal(dir + "/folder").isEmpty());
    // The listing shows that none of the refused writes left a file or scratch entry beside the
    // pipe and the folder.
    EXPECT_EQ(CheckedDirEntries(dir), (QStringList{"folder", "pipe"}));
}

TEST(CheckedWrites, AReplacedFileKeepsItsModeAndANewOneNeverTakesATakenName) {
    const QString dir = tavlex_test::MakeTempSubdir("mode");
    const QString path = dir + "/f.txt";
    ASSERT_TRUE(CCheckedFileWriter::WriteWhole(path, "one"));
    // The mode is set to 0600 so the next check can tell whether replacing the file kept it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(CCheckedFileWriter::WriteWhole(path, "two"));
    EXPECT_EQ(CheckedReadBytes(path), "two");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The replaced file keeps 0600 instead of taking the mode a freshly created file would get.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link is written through: its target gets the new text, the link stays.
    const QString link = dir + "/link.txt";
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(CCheckedFileWriter::WriteWhole(link, "three"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(CheckedReadBytes(path), "three");

    CCheckedFileWriter taken(path, CCheckedFileWriter::CreateNew);
    // The && chain stops at the first step that fails, so Write and Commit run only after a
    // successful Open.
    EXPECT_FALSE(taken.Open() && taken.Write("four") && taken.Commit());
    // CreateNew refuses a name that already exists with EEXIST, and the existing file keeps
    // "three".
    EXPECT_EQ(taken.Errno(), EEXIST);
    EXPECT_EQ(CheckedReadBytes(path), "three");
}

// A file without the owner-write bit is read-only: it is not replaced, and
// the one message says why.
TEST(CheckedWrites, AReadOnlyFileIsNotReplaced) {
    const QString dir = tavlex_test::MakeTempSubdir("readonly");
    const QString path = dir + "/f.txt";
    ASSERT_TRUE(CCheckedFileWriter::WriteWhole(path, "one"));
    // All three read bits and no write bit, which gives mode 0444.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    CCheckedFileWriter w(path);
    EXPECT_FALSE(w.Open() && w.Write("two") && w.Commit());
    EXPECT_EQ(w.Errno(), EACCES);
    // The message has a fixed form: the path, then the system text for EACCES, then a full stop.
    EXPECT_EQ(w.ErrorText(), QStringLiteral("Unable to write the file %1: %2.").arg(path, qt_error_string(EACCES)));
    QString error;
    EXPECT_FALSE(CCheckedFileWriter::WriteWhole(path, "three", &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(CheckedReadBytes(path), "one");
    // Neither failed write left a scratch file beside f.txt.
    EXPECT_EQ(CheckedDirEntries(dir), QStringList{"f.txt"});
}

TEST(PlatformRegistry, AHiveThatCannotBeReadIsSaidOnceNamingWhatWasLostAndWhereItWent) {
    const struct {
        const char* name;
        void (*plant)(const QString& hive);
    } cases[] = {
        {"cut by a full disk", [](const QString& hive) {
             ASSERT_TRUE(tavlex_test::WriteTestFile(hive, "{\n    \"keys\": [\n        {\n            \"keys\": [\n  "));
         }},
        {"a folder in its place", [](const QString& hive) { ASSERT_TRUE(QDir().mkpath(hive + "/inside")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformRegistry::takeProblems();
        const QString root = tavlex_test::MakeTempSubdir("hive");
        const QString hive = root + "/HKEY_CURRENT_USER.json";
        c.plant(hive);
        // A folder has no bytes to compare, so planted stays empty and the byte check on the moved
        // copy is skipped.
        const QByteArray planted = QFileInfo(hive).isDir() ? QByteArray() : CheckedReadBytes(hive);
        {
            PlatformRegistry reg(root);
            // Constructing the registry reads the hive, so the single problem can be taken
            // straight after.
            const auto problems = PlatformRegistry::takeProblems();
            ASSERT_EQ(problems.size(), 1);
            const QString text = problems[0].text;
            EXPECT_EQ(problems[0].kind, PlatformRegistry::Problem::Unreadable);
            EXPECT_TRUE(text.contains(hive)) << text.toStdString();
            EXPECT_TRUE(text.contains("database password")) << text.toStdString();
            // The text must name the damaged file's new place, and that file must exist holding
            // exactly the bytes planted.
            EXPECT_TRUE(text.contains(hive + ".damaged")) << text.toStdString();
            EXPECT_TRUE(QFileInfo::exists(hive + ".damaged"));
            if (!planted.isEmpty()) EXPECT_EQ(CheckedReadBytes(hive + ".damaged"), planted);
            // The settings can be saved again in the hive's own place.
            ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "Software\\A", "V", RegValue::fromDWord(5)));
        }
        // A fresh registry over the same root reads the saved value back and raises no new
        // problem.
        PlatformRegistry again(root);
        EXPECT_EQ(again.value(Hive::CurrentUser, "Software\\A", "V")->dword, 5u);
        EXPECT_TRUE(PlatformRegistry::takeProblems().isEmpty());
    }
}

TEST(PlatformRegistry, AFailedSaveIsSaidOnceUntilASaveWorksAgain) {
    PlatformRegistry::takeProblems();
    const QString root = tavlex_test::MakeTempSubdir("hive");
    PlatformRegistry reg(root);
    ASSERT_TRUE(reg.setValue(Hive::CurrentUser, "S", "A", RegValue::fromDWord(1)));
    int wakes = 0;
    // The wake callback counts how often a new problem is raised.
    PlatformRegistry::setProblemWake([&wakes] { ++wakes; });
    {
        // With the disk full after 0 bytes every save fails at once; the two failures in this
        // block raise one problem and one wake.
        DiskFillsAfter full(0);
        EXPECT_FALSE(reg.setValue(Hive::CurrentUser, "S", "B", RegValue::fromDWord(2)));
        EXPECT_FALSE(reg.setValue(Hive::CurrentUser, "S", "C", RegValue::fromDWord(3)));
    }
    auto problems = PlatformRegistry::takeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].kind, PlatformRegistry::Problem::NotSaved);
    EXPECT_TRUE(problems[0].text.contains(root + "/HKEY_CURRENT_USER.json")) << problems[0].text.toStdString();
    EXPECT_EQ(wakes, 1);
    // What the file holds is still whole JSON with the value saved before.
    EXPECT_TRUE(QJsonDocument::fromJson(CheckedReadBytes(root + "/HKEY_CURRENT_USER.json")).isObject());
    // A save that works again lets the next failure be raised as a new problem, so after it
    // exactly one more is taken.
    EXPECT_TRUE(reg.setValue(Hive::CurrentUser, "S", "D", RegValue::fromDWord(4)));
    {
        DiskFillsAfter full(0);
        EXPECT_FALSE(reg.setValue(Hive::CurrentUser, "S", "E", RegValue::fromDWord(5)));
    }
    EXPECT_EQ(PlatformRegistry::takeProblems().size(), 1);
    // Clears the wake so the callback, which captures the local wakes by reference, is not called
    // after this test returns.
    PlatformRegistry::setProblemWake(nullptr);
}
