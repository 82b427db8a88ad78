// Single edits while another program holds the file's write lock, and the
// file's hold: the window goes on answering, the edit lands or one message
// says what was not written, and a hold is counted and always released.
#include "EditFixture.h"
#include "FakeFrameServices.h"

#include "check/CScheduleThread.h"
#include "db/CBookmarkFile.h"
#include "db/IFileHoldSink.h"
#include "impexp/CCompressFileTask.h"
#include "support/DialogAnswers.h"
#include "support/WriteLockHolder.h"
#include "views/CClipboardMonitor.h"
#include "views/CFilePropSheet.h"
#include "views/CMonitorSettingDlg.h"
#include "views/CPgFilePropSummary.h"
#include "views/CPgTypePropEdit.h"
#include "views/CTypePropSheet.h"
#include "views/CUrlDataSource.h"
#include "views/CSelectFolderDlg.h"
#include "views/CUrlOpener.h"
#include "views/PasswordAnswerer.h"
#include "util/MakeMD5Text.h"
#include "uikit/ControlIds.h"
#include "util/CClipboardHelper.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <optional>
#include <thread>

#include <sqlite3.h>

using tavlex_test::ChooseFolder;
using tavlex_test::EditBookmarkAndOk;
using tavlex_test::EditFixture;
using tavlex_test::GapMeter;
using tavlex_test::HoldAtNextOpen;
using tavlex_test::LockHolder;
using tavlex_test::ReadLockHolder;
using tavlex_test::ModalAnswerer;
using tavlex_test::NameFolderAndOk;

struct FileWrite : EditFixture {
    // File Properties with the title "Retitled" typed and OK pressed.
    bool RetitleInFileProperties() {
        ModalAnswerer answers({[](QDialog* d) {
            auto* sheet = qobject_cast<CFilePropSheet*>(d);
            ASSERT_NE(sheet, nullptr);
            uikit::FindCtrlAs<QLineEdit>(sheet->SummaryPage(), CPgFilePropSummary::IDC_TITLE)->setText("Retitled");
            sheet->OkButton()->click();
        }});
        return tree->ShowFileProperties();
    }
    // One single edit through its command: set up, run (answering its
    // dialogs), and whether it is in the file.
    struct Edit {
        const char* what;
        std::function<void()> prepare;
        std::function<bool()> run;
        std::function<bool()> landed;
    };

    std::vector<Edit> Edits() {
        return {
            {"bookmark properties", [this] { Select(a); SelectRows({u2}); },
             [this] {
                 ModalAnswerer answers({EditBookmarkAndOk("second")});
                 return list->EditUrlProperties();
             },
             [this] { return Url(u2, "url_name") == "second"; }},
            {"folder properties", [this] { Select(a2); },
             [this] {
                 ModalAnswerer answers({NameFolderAndOk("Other")});
                 return tree->EditFolderProperties();
             },
             [this] { return Folder(a2, "type_name") == "Other"; }},
            {"folder rename in place", [] {}, [this] { return tree->OnEndLabelEdit(Item(a2), "Typed"); },
             [this] { return Folder(a2, "type_name") == "Typed"; }},
            {"bookmark rename in place", [this] { Select(a); },
             [this] {
                 for (int r = 0; r < list->GetItemCount(); ++r)
                     if (list->GetItemData(r) == u3) return list->OnEndlabeledit(r, "typed");
                 return false;
             },
             [this] { return Url(u3, "url_name") == "typed"; }},
            {"new bookmark", [this] { Select(a); },
             [this] {
                 ModalAnswerer answers({EditBookmarkAndOk("fresh", "http://fresh.example/")});
                 return list->NewBookmark();
             },
             [this] { return Count("tx_url where url_name = 'fresh'") == 1; }},
            {"new folder", [this] { Select(b); },
             [this] {
                 ModalAnswerer answers({NameFolderAndOk("Fresh")});
                 return tree->NewFolder();
             },
             [this] { return Count("tx_type where type_name = 'Fresh'") == 1; }},
            {"delete folder", [this] { Select(a2); }, [this] { return tree->DeleteFolder(); },
             [this] { return Count(QStringLiteral("tx_type where type_id = %1").arg(a2)) == 0; }},
            {"clipboard capture",
             [this] {
                 DBFileDesc* desc = tree->GetFileDesc(0);
                 desc->bMonitorOn = true;
                 desc->lMonitorFolderId = b;
             },
             [this] { return tree->ClipboardMonitor().Capture("http://captured.example/") == 1; },
             [this] { return Count("tx_url where url_address = 'http://captured.example/'") == 1; }},
            {"monitor setting", [this] { Select(b); },
             [this] {
                 ModalAnswerer answers({[](QDialog* d) {
                     uikit::FindCtrlAs<QCheckBox>(d, CMonitorSettingDlg::IDC_ENABLE)->setChecked(true);
                     d->accept();
                 }});
                 return tree->SetClipboardMonitor();
             },
             [this] { return Count("tx_file where enable_monitor_cb = 'Y'") == 1; }},
            {"file properties", [this] { tree->SelectItem(FileNode()); },
             [this] { return RetitleInFileProperties(); },
             [this] { return Value("select file_title as v from tx_file") == "Retitled"; }},
            {"opening a bookmark", [] {}, [this] { return CUrlOpener::TouchLastAccess(tree->GetConnection(), u1); },
             [this] { return Url(u1, "url_lastacctime") != "<null>" && !Url(u1, "url_lastacctime").isEmpty(); }},
            {"move bookmarks", [this] { Select(a); SelectRows({u1, u2}); },
             [this] {
                 ModalAnswerer answers({ChooseFolder(b)});
                 return list->MoveSelectedUrls();
             },
             [this] { return Url(u1, "url_type_id").toLong() == b && Url(u2, "url_type_id").toLong() == b; }},
            {"drop bookmarks", [this] { Select(a); },
             [this] { return tree->DropUrls(CUrlDataSource::BuildPayload({quint32(u1), quint32(u3)}), Item(b)); },
             [this] { return Url(u1, "url_type_id").toLong() == b && Url(u3, "url_type_id").toLong() == b; }},
            {"mark duplicates",
             [this] {
                 ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_address = 'http://one.example/' "
                                                       "where url_id = %1").arg(u3)));
                 Select(a);
             },
             [this] { return list->MarkDuplicateUrls(); },
             [this] { return Url(u3, "url_isduplicated") == "Y" && Url(u1, "url_isduplicated") != "Y"; }},
        };
    }

    // Runs the edits [from, to) while another program holds the lock for holdMs.
    void RunWhileLocked(int holdMs, size_t from = 0, size_t to = SIZE_MAX) {
        const std::vector<Edit> edits = Edits();
        for (size_t i = from; i < std::min(to, edits.size()); ++i) {
            const Edit& e = edits[i];
            TearDown();
            SetUp();
            e.prepare();
            seam.boxes.clear();
            bool ok = false;
            qint64 gap = 0, gapAt = 0, heldGap = 0;
            {
                LockHolder other(path, holdMs);
                ASSERT_TRUE(other.holding()) << e.what;
                GapMeter meter;
                ok = e.run();
                gap = meter.longest();
                gapAt = meter.longestEndedAt();
                heldGap = meter.longestBefore(other.releasedAtNs() ? other.releasedAtNs() : LockHolder::SteadyNowNs());
            }
            EXPECT_TRUE(ok) << e.what;
            EXPECT_TRUE(e.landed()) << e.what;
            // The window answered all through the other program's hold; once
            // it let go, the edit's own statements meet the disk, which a
            // loaded machine may keep for a moment, but never as long as the
            // engine's busy wait.
            EXPECT_LT(heldGap, 100) << e.what << ", the longest gap ended " << gapAt << " ms into the edit";
            EXPECT_LT(gap, 1000) << e.what << ", the longest gap ended " << gapAt << " ms into the edit";
            EXPECT_TRUE(seam.texts().filter("not written").isEmpty()) << e.what;
            EXPECT_TRUE(seam.texts().filter("Failed").isEmpty()) << e.what << " " << seam.texts().join("|").toStdString();
        }
    }
};

TEST_F(FileWrite, EachEditWaitsTwoSecondsForAnotherProgramWithTheWindowAnsweringAndLands) { RunWhileLocked(2000); }

// Past the engine's busy time-out of 5 s: the wait goes on, Cancel live, until the lock is free.
// In two halves, each well inside a test's time.
TEST_F(FileWrite, TheFirstEditsWaitSevenSecondsForAnotherProgramWithTheWindowAnsweringAndLand) {
    RunWhileLocked(7000, 0, 6);
}
TEST_F(FileWrite, TheOtherEditsWaitSevenSecondsForAnotherProgramWithTheWindowAnsweringAndLand) {
    RunWhileLocked(7000, 6, 11);
}
// Moves, drops and Mark Duplicates write in batches of their own, each waiting the same way.
TEST_F(FileWrite, MovesDropsAndMarkDuplicatesWaitSevenSecondsForAnotherProgramWithTheWindowAnsweringAndLand) {
    RunWhileLocked(7000, 11);
}

TEST_F(FileWrite, ACancelledWaitSaysOnceWhatWasNotWrittenAndWritesNothing) {
    for (const Edit& e : Edits()) {
        TearDown();
        SetUp();
        e.prepare();
        seam.boxes.clear();
        bool ok = true;
        {
            FakeFrameServices frame;
            frame.maxSteps = 10;   // the user presses Cancel while it waits
            LockHolder other(path, 600);
            ok = e.run();
        }
        EXPECT_FALSE(ok) << e.what;
        EXPECT_FALSE(e.landed()) << e.what;
        const QStringList said = seam.texts().filter("not written");
        ASSERT_EQ(said.size(), 1) << e.what << ": " << seam.texts().join("|").toStdString();
        // A folder's Delete waits in its own batches: its stop says what stays.
        EXPECT_TRUE(said[0].contains("the wait for it was cancelled") || said[0].contains("was stopped"))
            << said[0].toStdString();
        QStringList told = seam.texts();
        told.removeIf([](const QString& t) { return t.startsWith("Are you sure"); });
        EXPECT_EQ(told.size(), 1) << e.what << ": " << told.join("|").toStdString();
    }
    // The typed name of a rename is in the message.
    TearDown();
    SetUp();
    seam.boxes.clear();
    {
        FakeFrameServices frame;
        frame.maxSteps = 10;
        LockHolder other(path, 600);
        EXPECT_FALSE(tree->OnEndLabelEdit(Item(a2), "Typed name"));
    }
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].contains("\"Typed name\"")) << seam.texts()[0].toStdString();
}

TEST_F(FileWrite, TwoHoldsAndOneReleaseLeaveTheFileHeldAndTheChecksPaused) {
    EXPECT_TRUE(tree->HoldFile(path, nullptr));
    EXPECT_TRUE(tree->HoldFile(path, nullptr));
    tree->ReleaseFile(path);
    EXPECT_TRUE(tree->IsFileHeld(0));
    EXPECT_TRUE(tree->Scheduler().IsFilePaused(path));
    // An edit meanwhile is refused, once, with the reason.
    EXPECT_FALSE(tree->OnEndLabelEdit(Item(a2), "Held"));
    EXPECT_EQ(Folder(a2, "type_name"), "A2");
    ASSERT_EQ(seam.texts().size(), 1u);
    EXPECT_TRUE(seam.texts()[0].contains("busy")) << seam.texts()[0].toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("\"Held\"")) << seam.texts()[0].toStdString();
    tree->ReleaseFile(path);
    EXPECT_FALSE(tree->IsFileHeld(0));
    EXPECT_FALSE(tree->Scheduler().IsFilePaused(path));
    EXPECT_TRUE(tree->OnEndLabelEdit(Item(a2), "Free"));
    EXPECT_EQ(Folder(a2, "type_name"), "Free");
}

namespace {
// Checks' writer that lets go of the file only after a while.
struct SlowSink : IFileHoldSink {
    QElapsedTimer since;
    int begun = 0, ended = 0;
    bool BeginFileHold(const QString&, QString*) override {
        ++begun;
        since.start();
        return true;
    }
    bool IsFileHoldSettled(const QString&) override { return since.elapsed() > 1500; }
    void EndFileHold(const QString&) override { ++ended; }
};
} // namespace

TEST_F(FileWrite, AHoldWaitsForTheChecksWriterWithTheWindowAnswering) {
    SlowSink sink;
    tree->GetBookmarkFile(0)->SetHoldSink(&sink);
    const QString copy = QFileInfo(path).absolutePath() + "/copy.tx";
    GapMeter meter;
    QString error;
    EXPECT_TRUE(tree->CopyCurFileTo(copy, &error)) << error.toStdString();
    EXPECT_LT(meter.longest(), 100);
    EXPECT_EQ(sink.begun, 1);
    EXPECT_EQ(sink.ended, 1);
    EXPECT_TRUE(QFileInfo::exists(copy));
    tree->GetBookmarkFile(0)->SetHoldSink(nullptr);
}

TEST_F(FileWrite, SendFileAndAFailedSaveAsLeaveTheFileFreeForTheNextEdit) {
    tree->FileOps().SetMailSender([](const QString&) { return true; });
    EXPECT_TRUE(tree->SendFile());
    EXPECT_FALSE(tree->IsFileHeld(0));
    EXPECT_FALSE(tree->Scheduler().IsFilePaused(path));
    EXPECT_TRUE(tree->OnEndLabelEdit(Item(a2), "After send"));

    EXPECT_FALSE(tree->SaveFileAs(QFileInfo(path).absolutePath() + "/no-such-folder/copy.tx"));
    EXPECT_FALSE(tree->IsFileHeld(0));
    EXPECT_FALSE(tree->Scheduler().IsFilePaused(path));
    EXPECT_TRUE(tree->OnEndLabelEdit(Item(a2), "After save as"));
    EXPECT_EQ(Folder(a2, "type_name"), "After save as");
    EXPECT_TRUE(seam.texts().filter("busy").isEmpty()) << seam.texts().join("|").toStdString();
}

TEST_F(FileWrite, AWriteThatWaitedLeavesTheBusyTimeOutForTheNextStatement) {
    // A drop meets another program's lock and waits for it in turns.
    Select(a);
    {
        LockHolder other(path, 300);
        EXPECT_TRUE(tree->DropUrls(CUrlDataSource::BuildPayload({quint32(u1)}), Item(b)));
    }
    EXPECT_EQ(Url(u1, "url_type_id").toLong(), b);
    // An edit meets it too.
    {
        LockHolder other(path, 300);
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(a2), "Waited"));
    }
    // A plain statement on the window's connection still waits for a short writer.
    LockHolder other(path, 1000);
    EXPECT_TRUE(tree->GetRecordset()->Open("update tx_file set file_notes = 'after'"));
    tree->GetRecordset()->Close();
    EXPECT_EQ(Value("select file_notes as v from tx_file"), "after");
}

TEST_F(FileWrite, AFailedWriteSaysSoOnceInItsOwnWordsAndIsNeverShownAsDone) {
    // The file refuses every change of a bookmark row.
    ASSERT_TRUE(db.Execute("create trigger refuse_edits before update on tx_url begin "
                           "select raise(abort, 'refused by the file'); end"));
    Select(a);
    SelectRows({u2});
    {
        ModalAnswerer answers({EditBookmarkAndOk("second")});
        EXPECT_FALSE(list->EditUrlProperties());
    }
    EXPECT_EQ(Url(u2, "url_name"), "two");
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(seam.texts()[0].startsWith("Failed to update record!")) << seam.texts()[0].toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("refused by the file")) << seam.texts()[0].toStdString();
    // A rename in place keeps the typed name in its message.
    seam.boxes.clear();
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemData(r) == u3) { EXPECT_FALSE(list->OnEndlabeledit(r, "typed name")); }
    EXPECT_EQ(Url(u3, "url_name"), "three");
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("typed name")) << seam.texts()[0].toStdString();
}

namespace {
// Which writes landed, in the order they were committed.
void LogLandedWrites(CQDDBConnect& db) {
    ASSERT_TRUE(db.Execute("create table landed (n integer primary key, what text)"));
    ASSERT_TRUE(db.Execute("create trigger landed_capture after insert on tx_url "
                           "begin insert into landed (what) values (new.url_address); end"));
    ASSERT_TRUE(db.Execute("create trigger landed_rename after update of type_name on tx_type "
                           "begin insert into landed (what) values (new.type_name); end"));
}
} // namespace

TEST_F(FileWrite, AnAddressCopiedWhileAnEditWaitsForAnotherProgramIsAddedAfterTheEdit) {
    LogLandedWrites(db);
    DBFileDesc* desc = tree->GetFileDesc(0);
    desc->bMonitorOn = true;
    desc->lMonitorFolderId = b;
    tree->ClipboardMonitor().Update();
    ASSERT_TRUE(tree->ClipboardMonitor().IsListening());
    CClipboardHelper::SetOwnerTest([] { return false; });
    const QString address = QStringLiteral("http://copied.example/");
    bool copied = false;
    {
        LockHolder other(path, 500);
        QTimer::singleShot(100, [&] {
            copied = true;
            QGuiApplication::clipboard()->setText(address);
        });
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(a2), "Renamed"));
    }
    ASSERT_TRUE(copied) << "the wait let no events in";
    QTest::qWaitFor([&] { return Count("tx_url where url_address = '" + address + "'") == 1; }, 5000);
    CClipboardHelper::SetOwnerTest({});
    EXPECT_EQ(Folder(a2, "type_name"), "Renamed");
    EXPECT_EQ(Count(QStringLiteral("tx_url where url_address = '%1' and url_type_id = %2").arg(address).arg(b)), 1);
    // The edit begun first lands first; the capture waited for its turn.
    EXPECT_EQ(Value("select group_concat(what, '|') as v from (select what from landed order by n)"),
              "Renamed|" + address);
    EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
}

TEST_F(FileWrite, AnEditBegunWhileAWriteCommitsWaitsForTheCommitWithTheWindowAnswering) {
    // Another program reads the file, so the first write's commit waits for
    // it until it lets go: within the busy time-out or past it.
    const struct {
        const char* what;
        int readMs;
        bool firstLands;
    } cases[] = {{"the reader ends within the time-out", 500, true}, {"the reader ends past it", 1600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        LogLandedWrites(db);
        Select(a);   // the list's load, which reads on the connection, is over
        tree->GetConnection()->SetCommandTimeout(1);
        auto reader = std::make_unique<ReadLockHolder>(path, c.readMs);
        ASSERT_TRUE(reader->holding());
        CBookmarkFile* file = tree->GetCurBookmarkFile();
        ASSERT_NE(file, nullptr);
        // An edit of two statements; an event begins a second one while the first commits.
        const auto write = [&](long folder, const char* name) {
            QString why;
            if (file->BeginWrite(false, &why) != CBookmarkFile::WriteBegun) return false;
            const bool ok = tree->GetRecordset()->Open(
                                QStringLiteral("update tx_type set type_name = '%1' where type_id = %2").arg(name).arg(folder)) &&
                            tree->GetRecordset()->Open(
                                QStringLiteral("update tx_type set notes = '%1' where type_id = %2").arg(name).arg(folder));
            if (!ok) {
                file->RollbackWrite();
                return false;
            }
            return file->CommitWrite(&why);
        };
        bool inSecond = false, secondLanded = false, secondDone = false, answeredWhileItWaited = false;
        QTimer::singleShot(100, [&] {
            inSecond = true;
            secondLanded = write(b, "Second");
            inSecond = false;
            secondDone = true;
        });
        QTimer::singleShot(250, [&] { answeredWhileItWaited = inSecond; });
        EXPECT_EQ(write(a2, "First"), c.firstLands);
        reader.reset();
        QTest::qWaitFor([&] { return secondDone; }, 5000);
        EXPECT_TRUE(answeredWhileItWaited);
        EXPECT_TRUE(secondLanded);
        // Each edit whole or not at all; the second in a transaction of its own.
        const QString first = c.firstLands ? "First" : "A2";
        EXPECT_EQ(Folder(a2, "type_name"), first);
        EXPECT_EQ(Folder(a2, "coalesce(notes, 'A2')"), first);
        EXPECT_EQ(Folder(b, "type_name"), "Second");
        EXPECT_EQ(Folder(b, "notes"), "Second");
        EXPECT_EQ(Value("select group_concat(what, '|') as v from (select what from landed order by n)"),
                  c.firstLands ? "First|Second" : "Second");
        EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
    }
}

TEST_F(FileWrite, AFileClosedWhileAnEditWaitsSaysSoOnce) {
    seam.boxes.clear();
    {
        LockHolder other(path, 500);
        QTimer::singleShot(100, [&] {
            tree->GetRecordset()->Close();
            tree->GetConnection()->Close();
            tree->RemoveFileDesc(0);
        });
        EXPECT_FALSE(tree->OnEndLabelEdit(Item(a2), "Typed"));
    }
    EXPECT_EQ(Folder(a2, "type_name"), "A2");
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(seam.texts()[0].startsWith(
        QStringLiteral("The file %1 was closed meanwhile.").arg(QDir::toNativeSeparators(path))))
        << seam.texts()[0].toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("\"Typed\"")) << seam.texts()[0].toStdString();
}

TEST_F(FileWrite, ClosingTheFileWhileAnEditWaitsForAnotherProgramSaysOnceInTheUsersWords) {
    tree->FileOps().SetUserName(QStringLiteral("closer"));
    seam.boxes.clear();
    bool closed = false;
    {
        LockHolder other(path, 800);
        QTimer::singleShot(100, [&] { closed = tree->CloseCurFile(); });
        EXPECT_FALSE(tree->OnEndLabelEdit(Item(a2), "Typed"));
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(tree->GetFileCount(), 0);
    EXPECT_EQ(Folder(a2, "type_name"), "A2");
    // One box: the edit that waited was not written, because the file closed.
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
    const QString said = seam.texts()[0];
    EXPECT_TRUE(said.contains("closed meanwhile")) << said.toStdString();
    EXPECT_TRUE(said.contains("\"Typed\"")) << said.toStdString();
    EXPECT_FALSE(said.contains("last_modifier")) << said.toStdString();
}

// The list reads the file on a connection of its own, kept from one load to
// the next: what another program committed meanwhile shows all the same, and
// the connection does not outlive the file's name or its closing.
TEST_F(FileWrite, TheListsKeptReaderSeesOtherProgramsChangesAndGoesWithSaveAsAndClose) {
    Select(a);
    const CQDDBConnect* reader = list->ListReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetFilePath(), path);
    auto names = [this] {
        QStringList out;
        for (int r = 0; r < list->GetItemCount(); ++r) out << list->GetItemText(r, 0);
        out.sort();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"one", "three", "two"}));

    // Another program renames one, moves one in and deletes one between two loads.
    ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_name = 'uno' where url_id = %1").arg(u1)));
    ASSERT_TRUE(db.Execute(QStringLiteral("update tx_url set url_type_id = %1 where url_id = %2").arg(a).arg(b1)));
    ASSERT_TRUE(db.Execute(QStringLiteral("delete from tx_url where url_id = %1").arg(u3)));
    Select(b);
    EXPECT_EQ(list->GetItemCount(), 0);
    Select(a);
    EXPECT_EQ(list->ListReader(), reader) << "the same reader, not a new one";
    EXPECT_EQ(names(), (QStringList{"b", "two", "uno"}));
    ASSERT_TRUE(list->RefreshList());
    EXPECT_EQ(list->ListReader(), reader);

    // Save As: the file is elsewhere now, and so is the next load's reader.
    const QString copy = QFileInfo(path).absolutePath() + "/kept-reader-copy.tx";
    QFile::remove(copy);
    ASSERT_TRUE(tree->SaveFileAs(copy));
    EXPECT_EQ(list->ListReader(), nullptr);
    tree->SelectItem(FileNode());
    Select(a);
    ASSERT_NE(list->ListReader(), nullptr);
    EXPECT_EQ(list->ListReader()->GetFilePath(), copy);
    EXPECT_EQ(names(), (QStringList{"b", "two", "uno"}));

    ASSERT_TRUE(tree->CloseCurFile());
    EXPECT_EQ(list->ListReader(), nullptr);
}

TEST_F(FileWrite, EventsThatReadDuringASlowCommitWaitForItWithTheWindowAnsweringAndReadWhatLanded) {
    // Another program reads the file, so the capture's commit waits for it
    // until it lets go, past the busy time-out too. Meanwhile a folder is chosen, the counts are shown
    // again and a rename begins, each of which reads the file.
    const struct {
        const char* what;
        int readMs;
        long timeoutSeconds;
        bool lands;
    } cases[] = {{"the commit lands", 2000, 5, true}, {"the commit lands past the time-out", 1600, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Select(a);
        DBFileDesc* desc = tree->GetFileDesc(0);
        desc->bMonitorOn = true;
        desc->lMonitorFolderId = b;
        tree->GetConnection()->SetCommandTimeout(c.timeoutSeconds);
        seam.boxes.clear();
        bool renamed = false, renameDone = false, committing = false;
        qint64 gap = 0, gapAt = 0;
        {
            ReadLockHolder other(path, c.readMs);
            ASSERT_TRUE(other.holding());
            CBookmarkFile* file = tree->GetCurBookmarkFile();
            ASSERT_NE(file, nullptr);
            GapMeter meter;
            QTimer::singleShot(300, [&] {
                committing = file->IsWriteUnderWay() && !other.done();
                tree->SelectItem(Item(b));
            });
            QTimer::singleShot(400, [&] { tree->ReadModifyTimes(); });
            QTimer::singleShot(500, [&] {
                renamed = tree->OnEndLabelEdit(Item(a2), "Typed");
                renameDone = true;
            });
            EXPECT_EQ(tree->ClipboardMonitor().Capture("http://captured.example/"), c.lands ? 1 : 0);
            QTest::qWaitFor([&] { return renameDone && list->GetCurFolderId() == b; }, 5000);
            QTest::qWait(50);
            gap = meter.longest();
            gapAt = meter.longestEndedAt();
        }
        EXPECT_TRUE(committing);
        EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms in";
        EXPECT_TRUE(renamed);
        EXPECT_EQ(Folder(a2, "type_name"), "Typed");
        // The chosen folder's list: its rows as they stand after the commit, each once.
        const long captured =
            Value("select url_id as v from tx_url where url_address = 'http://captured.example/'").toLong();
        EXPECT_EQ(captured > 0, c.lands);
        QList<long> expected{b1};
        if (captured > 0) expected << captured;
        QList<long> shown;
        for (int r = 0; r < list->GetItemCount(); ++r) shown << list->GetItemData(r);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
        if (c.lands) EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
        else EXPECT_EQ(seam.boxes.size(), 1u) << seam.texts().join("|").toStdString();
    }
}

// Another program keeps a read open past the engine's busy time-out: a
// single edit's commit waits for it with the window answering and lands,
// or, when the user cancels the wait, writes nothing and says so once.
TEST_F(FileWrite, AnEditsCommitWaitsForAnotherProgramsLongReadAndLandsOrIsCancelledOnce) {
    const struct {
        const char* what;
        int readMs;
        int cancelAfterSteps;   // -1: never
    } cases[] = {{"past the busy time-out", 6000, -1}, {"cancelled", 3000, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Select(a);
        seam.boxes.clear();
        bool renamed = false;
        qint64 gap = 0, gapAt = 0;
        {
            // The user presses Cancel once the wait has gone on for a while.
            std::optional<FakeFrameServices> frame;
            if (c.cancelAfterSteps >= 0) frame.emplace().maxSteps = c.cancelAfterSteps;
            ReadLockHolder other(path, c.readMs);
            ASSERT_TRUE(other.holding());
            GapMeter meter;
            renamed = tree->OnEndLabelEdit(Item(a2), "Typed");
            gap = meter.longest();
            gapAt = meter.longestEndedAt();
            if (c.cancelAfterSteps < 0) EXPECT_TRUE(other.done()) << "it landed before the reader let go";
        }
        EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms in";
        if (c.cancelAfterSteps < 0) {
            EXPECT_TRUE(renamed);
            EXPECT_EQ(Folder(a2, "type_name"), "Typed");
            EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
        } else {
            EXPECT_FALSE(renamed);
            EXPECT_EQ(Folder(a2, "type_name"), "A2");
            ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
            EXPECT_TRUE(seam.texts()[0].contains("the wait for it was cancelled")) << seam.texts()[0].toStdString();
            EXPECT_FALSE(seam.texts()[0].contains("locked")) << seam.texts()[0].toStdString();
        }
        // The next edit begins at once: nothing of the wait is left on the connection.
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(b), "Next"));
        EXPECT_EQ(Folder(b, "type_name"), "Next");
    }
}

// Another program holds the file exclusively (BEGIN EXCLUSIVE, as its own
// large commit does), which keeps readers out too: each command's reads wait
// for it with the window answering, and the command completes once the
// hold ends.
struct FileReadUnderExclusiveHold : FileWrite {
    struct Read {
        const char* what;
        std::function<void()> prepare;
        std::function<bool()> run;
        std::function<bool()> done;
    };
    std::vector<Read> Reads() {
        return {
            {"folder click", [this] { Select(a); },
             [this] {
                 tree->SelectItem(Item(b));
                 return QTest::qWaitFor([this] { return list->GetCurFolderId() == b && list->GetItemCount() == 1; },
                                        20000);
             },
             [this] { return list->GetItemCount() == 1 && list->GetItemData(0) == b1; }},
            {"file properties", [this] { tree->SelectItem(FileNode()); },
             [this] { return RetitleInFileProperties(); },
             [this] { return Value("select file_title as v from tx_file") == "Retitled"; }},
            {"the modification password",
             [this] {
                 ASSERT_TRUE(db.Execute(QStringLiteral("update tx_file set is_need_modpwd = 'Y', modify_pwd = '%1'")
                                            .arg(MakePasswordDigest("pw"))));
             },
             [] {
                 tavlex_test::PasswordAnswerer answers({QStringLiteral("pw")});
                 return GetFolderTreeView()->CheckModifyPassword() && answers.shown() == 1;
             },
             [] { return true; }},
            {"folder chooser opened", [] {},
             [this] {
                 CSelectFolderDlg chooser(tree->GetConnection(), tree.get());
                 ModalAnswerer answers({ChooseFolder(b)});
                 return chooser.DoModal() == platform::IDOK && chooser.GetFolderId() == b;
             },
             [] { return true; }},
            {"move to folder", [this] { Select(a); SelectRows({u1}); },
             [this] {
                 ModalAnswerer answers({ChooseFolder(b)});
                 return list->MoveSelectedUrls();
             },
             [this] { return Url(u1, "url_type_id").toLong() == b; }},
        };
    }
    void RunWhileHeld(int holdMs) {
        for (const Read& r : Reads()) {
            TearDown();
            SetUp();
            r.prepare();
            seam.boxes.clear();
            bool ok = false;
            qint64 gap = 0, gapAt = 0;
            {
                LockHolder other(path, holdMs, LockHolder::Exclusive);
                ASSERT_TRUE(other.holding()) << r.what;
                GapMeter meter;
                ok = r.run();
                gap = meter.longest();
                gapAt = meter.longestEndedAt();
            }
            EXPECT_TRUE(ok) << r.what;
            EXPECT_TRUE(r.done()) << r.what;
            EXPECT_LT(gap, 100) << r.what << ", the longest gap ended " << gapAt << " ms into it";
            EXPECT_TRUE(seam.boxes.empty()) << r.what << ": " << seam.texts().join("|").toStdString();
        }
    }
};

TEST_F(FileReadUnderExclusiveHold, EachCommandWaitsTwoSecondsWithTheWindowAnsweringAndCompletes) { RunWhileHeld(2000); }
// Past the engine's busy time-out of 5 s.
TEST_F(FileReadUnderExclusiveHold, EachCommandWaitsSevenSecondsWithTheWindowAnsweringAndCompletes) { RunWhileHeld(7000); }

// Another program takes the file exclusively while the user answers the
// folder Delete's question: the Delete's first read (the folder's subtree
// and its bookmarks) waits for the hold with the window answering, and the
// folder goes once the hold ends.
TEST_F(FileReadUnderExclusiveHold, AFolderDeleteWaitsForAHoldTakenAtItsQuestionAndCompletes) {
    for (const int holdMs : {2000, 7000}) {
        SCOPED_TRACE(holdMs);
        TearDown();
        SetUp();
        Select(a);
        seam.boxes.clear();
        std::optional<LockHolder> other;
        seam.onAsked = [&](const tavlex_test::FakeMessageSeam::Box& box) {
            if (box.text.startsWith("Are you sure")) other.emplace(path, holdMs, LockHolder::Exclusive);
        };
        QElapsedTimer clock;
        clock.start();
        GapMeter meter;
        const bool ok = tree->DeleteFolder();
        const qint64 gap = meter.longest(), gapAt = meter.longestEndedAt();
        const qint64 took = clock.elapsed();
        seam.onAsked = nullptr;
        ASSERT_TRUE(other.has_value());
        EXPECT_TRUE(other->holding());
        other.reset();
        EXPECT_TRUE(ok);
        EXPECT_GE(took, holdMs) << "it waited for the hold";
        for (long id : {a, a1, deep, a2}) EXPECT_EQ(Folder(id, "type_id"), "<none>") << id;
        EXPECT_EQ(Count("tx_url"), 1);
        EXPECT_EQ(Url(b1, "url_type_id").toLong(), b);
        EXPECT_EQ(Item(a), nullptr);
        EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms into it";
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();   // the question alone
    }
}

// The user cancels that wait: nothing is deleted, and one message says so.
TEST_F(FileReadUnderExclusiveHold, AFolderDeleteWhoseWaitIsCancelledDeletesNothingAndSaysSoOnce) {
    Select(a);
    seam.boxes.clear();
    const long urls = Count("tx_url"), folders = Count("tx_type"), times = ModifyTimes();
    std::optional<LockHolder> other;
    seam.onAsked = [&](const tavlex_test::FakeMessageSeam::Box& box) {
        if (box.text.startsWith("Are you sure")) other.emplace(path, 1500, LockHolder::Exclusive);
    };
    bool ok = true;
    {
        FakeFrameServices frame;
        frame.maxSteps = 10;   // the user presses Cancel while it waits
        ok = tree->DeleteFolder();
    }
    seam.onAsked = nullptr;
    other.reset();
    EXPECT_FALSE(ok);
    EXPECT_EQ(Count("tx_url"), urls);
    EXPECT_EQ(Count("tx_type"), folders);
    EXPECT_EQ(ModifyTimes(), times);
    EXPECT_NE(Item(a), nullptr);
    ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join("|").toStdString();   // the question, then one message
    EXPECT_TRUE(seam.texts()[1].contains("the wait for it was cancelled")) << seam.texts()[1].toStdString();
    EXPECT_TRUE(seam.texts()[1].contains("The deletion of the folder \"A\" was not written"))
        << seam.texts()[1].toStdString();
}

// ---- refused writes: what a refused, cancelled or failed rule leaves behind

namespace {
void SetOwnerWrite(const QString& path, bool writable) {
    const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    QFile::setPermissions(path, writable ? QFile::permissions(path) | write : QFile::permissions(path) & ~write);
}
} // namespace

// Each edit through its command while a rule of the file refuses it: the
// file made read-only behind the window's back, a task holding it, or the
// modification password cancelled. Nothing is written, whatever path the
// edit takes and whether or not it looks at the rule itself.
TEST_F(FileWrite, EveryEditIsRefusedWhileTheFileIsReadOnlyHeldOrThePasswordIsCancelled) {
    const QString digest = MakePasswordDigest(QStringLiteral("change"));
    enum Rule { ReadOnly, Held, PasswordCancelled };
    const struct {
        const char* what;
        Rule rule;
    } rules[] = {{"read-only", ReadOnly}, {"held", Held}, {"password cancelled", PasswordCancelled}};
    for (const auto& r : rules) {
        for (const Edit& e : Edits()) {
            const QLatin1String what(e.what);
            // Writes the program makes by itself ask no password; Mark Duplicates
            // asks the window's gate, which this fixture leaves open.
            if (r.rule == PasswordCancelled &&
                (what == "opening a bookmark" || what == "clipboard capture" || what == "mark duplicates"))
                continue;
            // The file's properties are where a read-only file is made writable.
            if (r.rule == ReadOnly && what == "file properties") continue;
            SCOPED_TRACE(std::string(e.what) + ", " + r.what);
            TearDown();
            SetUp();
            e.prepare();
            switch (r.rule) {
            case ReadOnly: SetOwnerWrite(path, false); break;
            case Held: ASSERT_TRUE(tree->HoldFile(path, nullptr)); break;
            case PasswordCancelled:
                ASSERT_TRUE(db.Execute("update tx_file set is_need_modpwd = 'Y', modify_pwd = '" + digest + "'"));
                break;
            }
            seam.boxes.clear();
            bool ok = true;
            {
                tavlex_test::PasswordAnswerer cancel({QString(), QString(), QString()});
                ok = e.run();
            }
            EXPECT_FALSE(ok);
            EXPECT_FALSE(e.landed());
            EXPECT_FALSE(tree->GetConnection()->IsInTrans()) << "the refused write left a transaction open";
            if (r.rule == ReadOnly) SetOwnerWrite(path, true);
            if (r.rule == Held) tree->ReleaseFile(path);
        }
    }
}

// The rule changes while an edit waits for another program's lock: the
// edit is refused once it has the lock, and it leaves no transaction open
// for the next edit to join (which would be lost at close).
TEST_F(FileWrite, AnEditRefusedAfterItsLockWaitLeavesNoTransactionForTheNext) {
    const struct {
        const char* what;
        std::function<void()> change, undo;
    } cases[] = {
        {"made read-only", [this] { SetOwnerWrite(path, false); }, [this] { SetOwnerWrite(path, true); }},
        {"held by a task", [this] { tree->HoldFile(path, nullptr); }, [this] { tree->ReleaseFile(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        seam.boxes.clear();
        bool renamed = true, changed = false;
        {
            LockHolder other(path, 600);
            ASSERT_TRUE(other.holding());
            QTimer::singleShot(150, [&] {
                changed = true;
                c.change();
            });
            renamed = tree->OnEndLabelEdit(Item(a2), "Refused");
        }
        ASSERT_TRUE(changed) << "the wait let no events in";
        EXPECT_FALSE(renamed);
        EXPECT_EQ(Folder(a2, "type_name"), "A2");
        EXPECT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
        EXPECT_FALSE(tree->GetConnection()->IsInTrans());
        c.undo();
        // The next edit commits on its own: another connection sees it at once.
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(b), "Next"));
        EXPECT_EQ(Folder(b, "type_name"), "Next");
        EXPECT_EQ(Folder(a2, "type_name"), "A2");
    }
}

namespace {
// The checks' writer that refuses a hold, or never lets go of the file.
struct StuckSink : IFileHoldSink {
    bool refuse = false;
    int begun = 0, ended = 0;
    bool BeginFileHold(const QString&, QString* why) override {
        ++begun;
        if (refuse && why) *why = "the checks cannot pause";
        return !refuse;
    }
    bool IsFileHoldSettled(const QString&) override { return false; }
    void EndFileHold(const QString&) override { ++ended; }
};
} // namespace

// A hold that fails (the checks' writer refuses) or whose wait the user
// cancels is not counted: the copy is not made, and the next edit and the
// checks find the file free.
TEST_F(FileWrite, AHoldThatFailsOrIsCancelledLeavesTheFileFree) {
    const struct {
        const char* what;
        bool refuse;
    } cases[] = {{"refused by the checks", true}, {"its wait cancelled", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        StuckSink sink;
        sink.refuse = c.refuse;
        CBookmarkFile* file = tree->GetBookmarkFile(0);
        file->SetHoldSink(&sink);
        const QString copy = QFileInfo(path).absolutePath() + "/copy.tx";
        QString error;
        {
            FakeFrameServices frame;
            frame.maxSteps = 10;   // the user presses Cancel while it waits
            EXPECT_FALSE(tree->CopyCurFileTo(copy, &error));
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(file->IsHeld());
        EXPECT_FALSE(tree->IsFileHeld(0));
        EXPECT_EQ(sink.ended, c.refuse ? 0 : 1) << "a pause begun is ended";
        EXPECT_TRUE(tree->OnEndLabelEdit(Item(a2), "Free"));
        EXPECT_EQ(Folder(a2, "type_name"), "Free");
        file->SetHoldSink(nullptr);
    }
}

// The user cancels the wait for another program's exclusive hold: the
// command says once what it did not read, and the file stays one file.
TEST_F(FileReadUnderExclusiveHold, ACancelledWaitSaysOnceWhatWasNotRead) {
    const struct {
        const char* what;
        std::function<bool()> run;
        const char* said;
    } cases[] = {
        {"folder click",
         [this] {
             tree->SelectItem(Item(b));
             QTest::qWaitFor([this] { return !tree->IsListLoadPending(); }, 20000);
             return list->GetItemCount() > 0;
         },
         "bookmarks were not read"},
        {"file properties", [this] { return tree->ShowFileProperties(); }, "the wait for it was cancelled"},
        {"folder chooser opened",
         [this] {
             CSelectFolderDlg chooser(tree->GetConnection(), tree.get());
             ModalAnswerer answers({[](QDialog* d) { d->reject(); }});
             return chooser.DoModal() == platform::IDOK;
         },
         "folders of the file were not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Select(a);
        seam.boxes.clear();
        bool ok = true;
        {
            FakeFrameServices frame;
            frame.maxSteps = 10;   // the user presses Cancel while it waits
            LockHolder other(path, 1500, LockHolder::Exclusive);
            ASSERT_TRUE(other.holding());
            ok = c.run();
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
        EXPECT_TRUE(seam.texts()[0].contains(c.said)) << seam.texts()[0].toStdString();
        EXPECT_TRUE(seam.texts()[0].contains("the wait for it was cancelled")) << seam.texts()[0].toStdString();
        EXPECT_EQ(Value("pragma journal_mode", "journal_mode"), "delete");
    }
}

// Compress puts a new file in place of the one the list's kept reader has
// open: the next load reads the new file, and an edit after it shows.
TEST_F(FileWrite, AfterACompressTheListReadsTheNewFileAndShowsTheEditsAfterIt) {
    Select(a);
    ASSERT_NE(list->ListReader(), nullptr);
    tree->SelectItem(FileNode());
    CCompressFileTask task;
    task.SetTarget(tree->GetSelectedItem(), -1);
    ASSERT_TRUE(task.Run()) << task.GetError().toStdString();
    Select(a);
    bool renamed = false;
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemData(r) == u2) renamed = list->OnEndlabeledit(r, "after compress");
    ASSERT_TRUE(renamed);
    Select(b);
    Select(a);
    QStringList names;
    for (int r = 0; r < list->GetItemCount(); ++r) names << list->GetItemText(r, 0);
    names.sort();
    EXPECT_EQ(names, (QStringList{"after compress", "one", "three"}));
}

// A load inside a write open on the window's connection (an import's
// reload) reads there: the rows of that write, which no other connection
// sees yet, are listed.
TEST_F(FileWrite, AListLoadedInsideAnOpenWriteShowsItsRows) {
    Select(a);
    ASSERT_NE(list->ListReader(), nullptr);
    ASSERT_TRUE(tree->BeginCurFileWrite("The test row"));
    ASSERT_TRUE(tree->GetConnection()->Execute(
        QStringLiteral("insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) "
                       "values (900001, 'inside', 'http://inside.example/', %1, 'A')").arg(a)));
    ASSERT_TRUE(list->LoadFolderUrls(tree->GetConnection(), a));
    QStringList names;
    for (int r = 0; r < list->GetItemCount(); ++r) names << list->GetItemText(r, 0);
    names.sort();
    EXPECT_EQ(names, (QStringList{"inside", "one", "three", "two"}));
    EXPECT_TRUE(tree->EndCurFileWrite(true, "The test row"));
}

// With two files open, a folder of the other one is clicked while another
// program holds that file exclusively: the connection moves to it once the
// hold ends, the window answering meanwhile, and the folder is listed.
TEST_F(FileReadUnderExclusiveHold, AFolderOfAnotherOpenFileClickedDuringTheHoldIsListedWhenItEnds) {
    for (int holdMs : {2000, 7000}) {
        SCOPED_TRACE(holdMs);
        TearDown();
        SetUp();
        const QString second = QFileInfo(path).absolutePath() + "/second.tx";
        {
            tavlex_test::BookmarkFileBuilder f(second);
            ASSERT_TRUE(f.ok());
            f.AddBookmark(f.AddFolder(0, QStringLiteral("S")), QStringLiteral("s"), QStringLiteral("http://s.example/"));
        }
        ASSERT_TRUE(tavlex_test::OpenInTree(*tree, second));
        QTest::qWaitFor([this] { return !tree->IsListLoadPending(); }, 5000);
        ASSERT_EQ(tree->GetCurFileIndex(), 1);
        seam.boxes.clear();
        bool listed = false;
        qint64 gap = 0, gapAt = 0;
        {
            LockHolder other(path, holdMs, LockHolder::Exclusive);
            ASSERT_TRUE(other.holding());
            GapMeter meter;
            tree->SelectItem(Item(b));
            listed = QTest::qWaitFor(
                [this] { return !tree->IsListLoadPending() && list->GetCurFolderId() == b && list->GetItemCount() == 1; },
                20000);
            gap = meter.longest();
            gapAt = meter.longestEndedAt();
        }
        EXPECT_TRUE(listed);
        EXPECT_EQ(tree->GetCurFileIndex(), 0);
        ASSERT_NE(tree->GetConnection(), nullptr);
        EXPECT_EQ(tree->GetConnection()->GetFilePath(), path);
        EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms in";
        EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
    }
}

// A folder of many rows, listed in small pieces: another program takes the
// file to itself (BEGIN EXCLUSIVE) once the first rows are listed, while the
// rest is still being read beside the window.
struct FolderLoadUnderExclusiveHold : FileReadUnderExclusiveHold {
    static constexpr int kAdded = 200;
    void SetUp() override {
        FileReadUnderExclusiveHold::SetUp();
        const QString columns = Value("select group_concat(name) as v from pragma_table_info('tx_url') where name <> 'url_id'");
        QString picked = columns;
        picked.replace(QRegularExpression("\\burl_name\\b"), "'n' || i");
        ASSERT_TRUE(db.Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                              "insert into tx_url (%2) select %3 from tx_url, n where url_id = %4")
                                   .arg(kAdded)
                                   .arg(columns, picked)
                                   .arg(b1)));
        CTavlexView::SetLoadPieceRows(2, 3);
    }
    void TearDown() override {
        CTavlexView::SetLoadPieceRows(0, 0);
        FileReadUnderExclusiveHold::TearDown();
    }
    // Clicks B; once listedBefore rows are listed another program holds the
    // file exclusively for holdMs. Returns when the load has ended.
    void ClickWhileHeldFromRow(int listedBefore, int holdMs) {
        std::optional<LockHolder> other;
        const QMetaObject::Connection started =
            QObject::connect(list->Model(), &QAbstractItemModel::rowsInserted, [&] {
                if (other || list->GetItemCount() < listedBefore) return;
                other.emplace(path, holdMs, LockHolder::Exclusive);
                heldFromRow = list->GetItemCount();
                holding = other->holding();
            });
        GapMeter meter;
        tree->SelectItem(Item(b));
        EXPECT_TRUE(QTest::qWaitFor([this] { return list->GetCurFolderId() == b && !tree->IsListLoadPending(); }, 30000));
        gap = meter.longest();
        gapAt = meter.longestEndedAt();
        QObject::disconnect(started);
    }
    int heldFromRow = 0;
    bool holding = false;
    qint64 gap = 0, gapAt = 0;
};

TEST_F(FolderLoadUnderExclusiveHold, AHoldTakenPartWayIsWaitedForAndTheLoadGoesOnToEveryRow) {
    for (int holdMs : {2000, 7000}) {   // the second past the engine's busy time-out of 5 s
        SCOPED_TRACE(holdMs);
        Select(a);
        seam.boxes.clear();
        ClickWhileHeldFromRow(10, holdMs);
        ASSERT_TRUE(holding);
        EXPECT_LT(heldFromRow, kAdded);   // the hold came while the load was under way
        std::vector<long> listed, stored;
        for (int r = 0; r < list->GetItemCount(); ++r) listed.push_back(long(list->GetItemData(r)));
        CQDDBRecordset rs(&db);
        ASSERT_TRUE(rs.Open(QStringLiteral("select url_id from tx_url where url_type_id = %1 order by url_id").arg(b)));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            long id = 0;
            rs.GetFieldLongAt(0, id);
            stored.push_back(id);
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(stored.size(), size_t(kAdded + 1));
        EXPECT_EQ(listed, stored);
        EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms into it";
        EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
    }
}

// The user cancels the wait: the list shows none of the folder rather than a
// part of it as if it were the whole, and says so once.
TEST_F(FolderLoadUnderExclusiveHold, ACancelledWaitPartWaySaysOnceThatTheFolderWasNotRead) {
    Select(a);
    seam.boxes.clear();
    {
        FakeFrameServices frame;
        frame.maxSteps = 10;   // the user presses Cancel while it waits
        ClickWhileHeldFromRow(10, 1500);
    }
    ASSERT_TRUE(holding);
    EXPECT_EQ(list->GetItemCount(), 0);
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("bookmarks were not read")) << seam.texts()[0].toStdString();
    EXPECT_TRUE(seam.texts()[0].contains("the wait for it was cancelled")) << seam.texts()[0].toStdString();
    EXPECT_EQ(Value("pragma journal_mode", "journal_mode"), "delete");
}

// Reads that open a connection of their own beside the window once the
// window's wait for the file has ended: another program takes the file to
// itself at that open, so the read itself is kept out. It waits for the
// hold with the window answering and completes, or says once what it did
// not read when the user cancels.
struct BesideReadUnderExclusiveHold : FileReadUnderExclusiveHold {
    struct BesideRead {
        const char* what;
        std::function<bool()> run;   // true when it completed with everything read
        const char* saidWhenCancelled;
    };
    std::vector<BesideRead> BesideReads() {
        return {
            {"file properties",
             [this] {
                 long urls = -1, folders = -1;
                 ModalAnswerer answers({[&](QDialog* d) {
                     auto* sheet = qobject_cast<CFilePropSheet*>(d);
                     ASSERT_NE(sheet, nullptr);
                     urls = sheet->m_fileInfo.lUrlCount;
                     folders = sheet->m_fileInfo.lFolderCount;
                     d->reject();
                 }});
                 tree->ShowFileProperties();
                 return urls == Count("tx_url") && folders == Count("tx_type") && answers.shown() == 1;
             },
             "properties were not read"},
            {"folder chooser",
             [this] {
                 CSelectFolderDlg chooser(tree->GetConnection(), tree.get());
                 ModalAnswerer answers({ChooseFolder(deep)});   // the deepest folder: every level was read
                 return chooser.DoModal() == platform::IDOK && chooser.GetFolderId() == deep;
             },
             "folders of the file were not read"},
        };
    }
};

TEST_F(BesideReadUnderExclusiveHold, EachReadWaitsForAHoldTakenAtItsOpenAndCompletes) {
    for (int holdMs : {2000, 7000}) {   // the second past the engine's busy time-out of 5 s
        for (const BesideRead& r : BesideReads()) {
            SCOPED_TRACE(testing::Message() << r.what << ", held " << holdMs << " ms");
            TearDown();
            SetUp();
            seam.boxes.clear();
            bool ok = false, held = false;
            qint64 gap = 0, gapAt = 0;
            {
                HoldAtNextOpen other(path, holdMs);
                GapMeter meter;
                ok = r.run();
                gap = meter.longest();
                gapAt = meter.longestEndedAt();
                held = other.held();
            }
            EXPECT_TRUE(held);
            EXPECT_TRUE(ok);
            EXPECT_LT(gap, 100) << "the longest gap ended " << gapAt << " ms into it";
            EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join("|").toStdString();
        }
    }
}

TEST_F(BesideReadUnderExclusiveHold, ACancelledWaitSaysOnceWhatWasNotRead) {
    for (const BesideRead& r : BesideReads()) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        seam.boxes.clear();
        bool ok = true, held = false;
        {
            FakeFrameServices frame;
            frame.maxSteps = 10;   // the user presses Cancel while it waits
            HoldAtNextOpen other(path, 1500);
            ok = r.run();
            held = other.held();
        }
        EXPECT_TRUE(held);
        EXPECT_FALSE(ok);
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
        EXPECT_TRUE(seam.texts()[0].contains(r.saidWhenCancelled)) << seam.texts()[0].toStdString();
        EXPECT_TRUE(seam.texts()[0].contains("the wait for it was cancelled")) << seam.texts()[0].toStdString();
        EXPECT_EQ(Value("pragma journal_mode", "journal_mode"), "delete");
    }
}
