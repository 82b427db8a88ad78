// Outsized and damaged files through the import commands as the window runs
// them: what is kept, the one message that tells what was left out, and
// that the window's events kept coming while a long value was read.
#include "FormatAnswerer.h"
#include "ImpExpFixture.h"

#include "impexp/CCsvFieldDlg.h"
#include "impexp/CImpExpProgressDlg.h"
#include "impexp/CImportHtmlDlg.h"
#include "shell/ImpExpCommands.h"
#include "shell/ImpExpFormatCommands.h"
#include "support/FakeMessageSeam.h"
#include "uikit/CFlatListCtrl.h"
#include "util/TextUtil.h"
#include "views/CTavlexView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::FakeMessageSeam;
using tavlex_test::FormatAnswerer;
using tavlex_test::ImpExpFixture;

namespace {

struct OutsizedInput : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            for (int i = 0; i < 32; ++i) folders.push_back(b.AddFolder(0, QString("F%1").arg(i)));
        });
        ASSERT_TRUE(list.Create());
        SetFolderTreeView(&tree);
    }
    void TearDown() override { SetFolderTreeView(nullptr); }
    // name|address of the folder's bookmarks; a long name as its length.
    QString Kept(long folder) {
        return Query(QString("select case when length(url_name) > 64 then length(url_name) || ' chars' "
                             "else url_name end, url_address from tx_url where url_type_id = %1 order by url_id")
                         .arg(folder));
    }

    CTavlexView list;
    FakeMessageSeam seam;
    std::vector<long> folders;
};

QByteArray Utf16Le(const QString& text) { return "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE).encode(text); }

} // namespace

TEST_F(OutsizedInput, WhatEachImporterKeepsAndTellsOfAnOutsizedOrDamagedFile) {
    const QByteArray longValue(8 * 1024 * 1024, 'x');
    const QByteArray utf8 = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    enum Format { Netscape, Csv, Opera, Mosaic, Links };
    const struct {
        const char* what;
        Format format;
        QByteArray bytes;
        const char* kept;
        const char* told;   // in the one message; null: no message
        int minTicks;       // timer ticks while the task ran; 0: not counted
    } cases[] = {
        {"Netscape, a name of 8 MB", Netscape,
         "<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n<DT><A HREF=\"http://long/\">" + longValue + "</A>\n</DL><p>\n",
         "A|http://a/\n8388608 chars|http://long/", nullptr, 5},
        // A long name that needs cleaning: its entity decoded, its line break one blank.
        {"Netscape, a long name with an entity over two lines", Netscape,
         "<DL><p>\n<DT><A HREF=\"http://e/\">" + QByteArray(100000, 'e') + "&amp;\n   e</A>\n</DL><p>\n",
         "100003 chars|http://e/", nullptr, 0},
        {"CSV, a value of 8 MB", Csv, "A,http://a/\r\n" + longValue + ",http://long/\r\n",
         "A|http://a/\n8388608 chars|http://long/", nullptr, 5},
        {"Opera, a name of 8 MB", Opera,
         "Opera Hotlist version 2.0\n\n#URL\n\tNAME=" + longValue + "\n\tURL=http://long/\n",
         "8388608 chars|http://long/", nullptr, 3},
        // The quote's value ends with its line; the lines after it are records.
        {"CSV, a quote never closed", Csv, "A,http://a/\r\n\"open, http://o/\r\nB,http://b/\r\n",
         "A|http://a/\nopen, http://o/|\nB|http://b/", "line 2 is never closed", 0},
        // Cut off as a browser rewrites it: what was read is kept, and the cut told once.
        {"Netscape, cut inside a link's text", Netscape,
         "<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n<DT><A HREF=\"http://v/\">Va", "A|http://a/\nVa|http://v/",
         "ends inside the name of a link, \"Va\"", 0},
        {"Netscape, cut between two links", Netscape, "<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n<DT>",
         "A|http://a/", "ends before its bookmark lists are closed", 0},
        // Only the comment's start is passed over: the link after it is read.
        {"Netscape, a comment never closed", Netscape,
         "<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n<!-- old links\n<DT><A HREF=\"http://b/\">B</A>\n</DL><p>\n",
         "A|http://a/\nB|http://b/", "comment is never closed", 0},
        // Shift_JIS "日本" and then the first byte of a character.
        {"Netscape, Shift_JIS cut inside a character", Netscape,
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\">\n<DL><p>\n"
         "<DT><A HREF=\"http://j/\">\x93\xFA\x96\x7B\x93",
         "\u65e5\u672c\ufffd|http://j/", "ends inside a character", 0},
        {"Netscape, UTF-8 with its mark cut inside a character", Netscape,
         "\xEF\xBB\xBF<DL><p>\n<DT><A HREF=\"http://c/\">Caf\xC3", "Caf\ufffd|http://c/", "ends inside a character",
         0},
        // An emoji cut after its third byte: one U+FFFD, and said so.
        {"CSV, UTF-8 with its mark cut after an emoji's third byte", Csv,
         "\xEF\xBB\xBF" "n,http://e/\xF0\x9F\x98", "n|http://e/\ufffd", "ends inside a character", 0},
        {"Netscape, declared UTF-8 cut after an emoji's third byte", Netscape,
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n<DL><p>\n"
         "<DT><A HREF=\"http://e/\">e\xF0\x9F\x98",
         "e\ufffd|http://e/", "ends inside a character", 0},
        {"CSV, UTF-16 cut inside a character", Csv, Utf16Le(QString::fromUtf8("n\u00e9,http://u/")) + "x",
         "n\u00e9|http://u/\ufffd", "ends inside a character", 0},
        {"Mosaic, UTF-16 cut inside a character", Mosaic,
         Utf16Le("[User Menu0]\r\nMenu_Name=Top\r\nMenu_Type=TOPLEVEL\r\nItem0=m,http://m/") + "x",
         "m|http://m/\ufffd", "ends inside a character", 0},
        // No charset: each line is read in its own encoding, the stray byte's line as Windows-1252.
        {"Netscape, a stray byte and no charset", Netscape,
         "<DL><p>\n<DT><A HREF=\"http://u/\">" + utf8 + "</A>\n<DT><A HREF=\"http://w/\">Na\xEFve</A>\n</DL><p>\n",
         "Caf\u00e9 \u65e5\u672c|http://u/\nNa\u00efve|http://w/", nullptr, 0},
        // The links of a page: its list comes in while the dialog stays live.
        {"Links, a link text of 8 MB", Links,
         "<p><a href=\"http://a/\">A</a>\n<a href=\"http://long/\">" + longValue + "</a></p>\n",
         "A|http://a/\n8388608 chars|http://long/", nullptr, 3},
        {"Links, declared UTF-8 cut inside a character", Links,
         "<meta charset=\"utf-8\">\n<a href=\"http://c/\">Caf\xC3", "Caf\ufffd|http://c/", "ends inside a character",
         0},
        {"Links, UTF-16 cut inside a character", Links, Utf16Le(QString::fromUtf8("<a href=\"http://u/\">n\u00e9</a>")) + "x",
         "n\u00e9|http://u/", "ends inside a character", 0},
        {"Links, a stray byte and no charset", Links,
         "<a href=\"http://u/\">" + utf8 + "</a>\n<a href=\"http://w/\">Na\xEFve</a>\n",
         "Caf\u00e9 \u65e5\u672c|http://u/\nNa\u00efve|http://w/", nullptr, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long folder = folders.at(size_t(i));
        const QString file = dir + QString("/in%1").arg(i++);
        ASSERT_TRUE(tavlex_test::WriteTestFile(file, c.bytes));
        tree.SelectItem(Item(folder));
        seam.boxes.clear();
        // A timer that ticks whenever the window lets events in, from the
        // start of the reading to the end of the command (the list's reload
        // and the message included), not while the choosers are up.
        int ticks = 0;
        bool reading = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks, &reading] {
            auto* progress = qobject_cast<CImpExpProgressDlg*>(QApplication::activeModalWidget());
            if (progress && progress->HasRunTask()) reading = true;
            // The link dialog reads before it shows and goes on in it.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* links = qobject_cast<CImportHtmlDlg*>(w); links && links->IsLoading()) reading = true;
            if (reading) ++ticks;
        });
        ticker.start(0);
        FormatAnswerer answers;
        answers.Choose(file);
        switch (c.format) {
        case Netscape: shell::ImportNetscape(); break;
        case Opera: shell::ImportOpera(); break;
        case Mosaic: shell::ImportMosaic(); break;
        case Links:
            answers.Then([](QDialog* d) {
                auto* dlg = qobject_cast<CImportHtmlDlg*>(d);
                if (!dlg) return d->reject();
                dlg->OnSelectAll();
                dlg->accept();
            });
            shell::ImportHtmlLinks();
            break;
        case Csv:
            answers.Then([](QDialog* d) {
                auto* dlg = qobject_cast<CCsvFieldDlg*>(d);
                if (!dlg) return d->reject();
                for (int r : {0, 1}) dlg->List()->topLevelItem(r)->setCheckState(0, Qt::Checked);
                dlg->accept();
            });
            shell::ImportCsv();
            break;
        }
        ticker.stop();
        EXPECT_EQ(answers.progressShown, c.format == Links ? 0 : 1);
        EXPECT_EQ(answers.left(), 0);
        const QString kept = c.format == Mosaic ? Query(QString("select url_name, url_address from tx_url where "
                                                                "url_type_id in (select type_id from tx_type where "
                                                                "parent_id = %1)").arg(folder))
                                                : Kept(folder);
        EXPECT_EQ(kept, QString::fromUtf8(c.kept));
        if (c.told) {
            ASSERT_EQ(seam.boxes.size(), 1u) << seam.texts().join('\n').toStdString();
            EXPECT_TRUE(seam.boxes.front().text.contains(c.told)) << seam.boxes.front().text.toStdString();
        } else {
            EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
        }
        EXPECT_GE(ticks, c.minTicks);
    }
}

// One value of 50 MB through each importer's command, as the window runs
// it: the value is kept whole, the list that is reloaded at the end reads
// only what it shows of it, and a 10 ms timer kept ticking over the whole
// step, the reload included (its longest gap is printed).
TEST_F(OutsizedInput, AValueOf50MBThroughEachImporterToTheEndOfTheListsReload) {
    const QByteArray huge(50 * 1024 * 1024, 'v');
    enum Format { Netscape, Csv, Opera, Mosaic, Favorites, BookmarkFile };
    const struct {
        const char* what;
        Format format;
        QByteArray bytes;   // the file; a favorites folder's one shortcut
        bool inTarget;      // the bookmark lands in the target folder itself
    } cases[] = {
        {"Netscape", Netscape, "<DL><p>\n<DT><A HREF=\"http://long/\">" + huge + "</A>\n</DL><p>\n", true},
        {"CSV", Csv, huge + ",http://long/\r\n", true},
        {"Opera", Opera, "Opera Hotlist version 2.0\n\n#URL\n\tNAME=" + huge + "\n\tURL=http://long/\n", true},
        {"Mosaic", Mosaic,
         "[User Menu0]\r\nMenu_Name=Top\r\nMenu_Type=TOPLEVEL\r\nItem0=" + huge + ",http://long/\r\n", false},
        // A shortcut's name is its file's: the long value is the address.
        {"favorites folder", Favorites, "[InternetShortcut]\r\nURL=http://long/" + huge + "\r\n", true},
        {"another bookmark file", BookmarkFile, QByteArray(), true},
    };
    // The list is on screen, as in the window: what it paints counts too.
    list.resize(900, 300);
    list.show();
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long folder = folders.at(size_t(i));
        QString file = dir + QString("/huge%1").arg(i++);
        if (c.format == Favorites) {
            ASSERT_TRUE(QDir().mkpath(file));
            ASSERT_TRUE(tavlex_test::WriteTestFile(file + "/Long.url", c.bytes));
        } else if (c.format == BookmarkFile) {
            file += ".tx";
            BookmarkFileBuilder source(file);
            ASSERT_TRUE(source.ok());
            ASSERT_TRUE(source.Exec("insert into tx_url (url_id, url_name, url_address, url_type_id, edit_flag) values "
                                    "(1, replace(hex(zeroblob(26214400)), '0', 'v'), 'http://long/', 0, 'A')"));
        } else {
            ASSERT_TRUE(tavlex_test::WriteTestFile(file, c.bytes));
        }
        tree.SelectItem(Item(folder));
        ASSERT_TRUE(list.LoadFolderUrls(Conn(), folder));
        seam.boxes.clear();
        int ticks = 0, connectionBusy = 0;
        bool taskRan = false;
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
            ++ticks;
            auto* progress = qobject_cast<CImpExpProgressDlg*>(QApplication::activeModalWidget());
            if (progress && progress->HasRunTask()) taskRan = true;
            // The window's connection is the window's while its events run:
            // no other thread writes the long row on it (a single edit's
            // small commit may reach the disk beside the window, a tick or two).
            if (sqlite3_mutex* held = sqlite3_db_mutex(Conn()->GetConnection())) {
                if (sqlite3_mutex_try(held) == SQLITE_OK) sqlite3_mutex_leave(held);
                else ++connectionBusy;
            }
        });
        FormatAnswerer answers;
        answers.Choose(file);
        sinceTick.start();
        ticker.start(10);
        switch (c.format) {
        case Netscape: shell::ImportNetscape(); break;
        case Opera: shell::ImportOpera(); break;
        case Mosaic: shell::ImportMosaic(); break;
        case Favorites: shell::ImportIEFavorites(); break;
        case BookmarkFile: shell::ImportBookmarkFile(); break;
        case Csv:
            answers.Then([](QDialog* d) {
                auto* dlg = qobject_cast<CCsvFieldDlg*>(d);
                if (!dlg) return d->reject();
                for (int r : {0, 1}) dlg->List()->topLevelItem(r)->setCheckState(0, Qt::Checked);
                dlg->accept();
            });
            shell::ImportCsv();
            break;
        }
        longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
        ticker.stop();
        std::printf("[ gap      ] %s, a value of 50 MB: longest gap of the window %lld ms over the whole step\n",
                    c.what, (long long)longestGapMs);
        EXPECT_EQ(answers.progressShown, 1);
        EXPECT_EQ(answers.left(), 0);
        EXPECT_TRUE(seam.boxes.empty()) << seam.texts().join('\n').toStdString();
        EXPECT_TRUE(taskRan);
        const QString lengths = Query(
            QString("select length(url_name) + length(url_address) from tx_url where url_type_id %1")
                .arg(c.inTarget ? QString("= %1").arg(folder)
                                : QString("in (select type_id from tx_type where parent_id = %1)").arg(folder)));
        EXPECT_EQ(lengths, QString::number(huge.size() + (c.format == Favorites ? 4 + 12 : 12)));
        // The reload at the end lists the folder, the long cell cut to what it shows.
        EXPECT_EQ(list.GetCurFolderId(), folder);
        if (c.inTarget) {
            ASSERT_EQ(list.GetItemCount(), 1);
            for (int col = 0; col < 2; ++col) EXPECT_LE(list.GetItemText(0, col).size(), kMaxShownChars + 1);
        }
        // Events came in while the task ran and after it (the reload), with no
        // freeze between them: the window's pieces take tens of milliseconds,
        // the bound leaves room for a loaded machine yet fails a second's stall.
        EXPECT_GE(ticks, 5);
        EXPECT_LT(longestGapMs, 500);
        // Writing the long row there held it for 22 to 32 ticks; the small
        // commits beside the window take a few, more on a busy disk.
        EXPECT_LT(connectionBusy, 15);
    }
}
