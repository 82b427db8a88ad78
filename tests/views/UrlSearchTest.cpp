#include "support/BookmarkFileBuilder.h"
#include "support/StatementHook.h"
#include "support/TestEnv.h"
#include "views/CUrlSearch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using tavlex_test::BookmarkFileBuilder;

namespace {

// A folder tree of plain nodes over one file, standing in for the window's tree.
struct Node {
    long folderId;   // -1 for the file node
    std::vector<std::unique_ptr<Node>> children;
    Node* add(long id) {
        children.push_back(std::make_unique<Node>(Node{id, {}}));
        return children.back().get();
    }
};

class NodeHost : public CUrlSearch::IHost {
public:
    explicit NodeHost(CQDDBConnect* conn) : m_conn(conn) {}
    long GetItemFolderId(Item item) const override { return static_cast<Node*>(item)->folderId; }
    int GetChildCount(Item item) const override { return int(static_cast<Node*>(item)->children.size()); }
    Item GetChild(Item item, int i) const override { return static_cast<Node*>(item)->children[size_t(i)].get(); }
    CQDDBConnect* GetConnection() const override { return m_conn; }
    void OnTestRow(const QString& name) override {
        tested << name;
        if (onTest) onTest();
    }
    void OnHit(long urlId) override {
        hits.push_back(urlId);
        if (onHit) onHit();
    }
    void PumpMessage() override { ++pumps; }

    std::vector<long> hits;
    QStringList tested;
    int pumps = 0;
    std::function<void()> onHit;
    std::function<void()> onTest;

private:
    CQDDBConnect* m_conn;
};

const QMap<QString, QString> kUrlSearchShown = {{QStringLiteral("url_isvalid"), QStringLiteral("Y")},
                                       {QStringLiteral("url_isduplicated"), QStringLiteral("N")},
                                       {QStringLiteral("url_isupdated"), QStringLiteral("Y")}};

QMap<QString, QString> With(QMap<QString, QString> base, const QMap<QString, QString>& more) {
    for (auto it = more.begin(); it != more.end(); ++it) base[it.key()] = it.value();
    return base;
}

// File: A (a1, a2) with A1 (b1) with A1a (c1); B (d1): these pass the
// default status filter. Beside them, as real files have them, bookmarks
// never checked (NULL flags, as a generated file has) and with empty flags,
// which no status filter passes: every search below leaves them out.
class SearchWalk : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::make_unique<BookmarkFileBuilder>(tavlex_test::MakeTempSubdir(QStringLiteral("search")) +
                                                     QStringLiteral("/walk.tx"));
        ASSERT_TRUE(file->ok());
        A = file->AddFolder(0, QStringLiteral("A"));
        A1 = file->AddFolder(A, QStringLiteral("A1"));
        A1a = file->AddFolder(A1, QStringLiteral("A1a"));
        B = file->AddFolder(0, QStringLiteral("B"));
        a1 = file->AddBookmark(A, QStringLiteral("a1 News"), QStringLiteral("http://a1.example/"), kUrlSearchShown);
        a2 = file->AddBookmark(A, QStringLiteral("a2 Weather"), QStringLiteral("http://a2.example/"), kUrlSearchShown);
        b1 = file->AddBookmark(A1, QStringLiteral("b1 news"), QStringLiteral("http://b1.example/"), kUrlSearchShown);
        c1 = file->AddBookmark(A1a, QStringLiteral("c1"), QStringLiteral("http://c1.example/NEWS"), kUrlSearchShown);
        d1 = file->AddBookmark(B, QStringLiteral("d1 Newspaper"), QStringLiteral("http://d1.example/"), kUrlSearchShown);
        unchecked = file->AddBookmark(A, QStringLiteral("news never checked"), QStringLiteral("http://u.example/news"));
        blank = file->AddBookmark(A1, QStringLiteral("news blank flags"), QStringLiteral("http://e.example/news"),
                                  {{QStringLiteral("url_isvalid"), QString()},
                                   {QStringLiteral("url_isduplicated"), QString()},
                                   {QStringLiteral("url_isupdated"), QString()}});
        EXPECT_TRUE(file->Exec(QStringLiteral("update tx_url set url_isvalid = '', url_isduplicated = '', "
                                              "url_isupdated = '' where url_id = %1").arg(blank)));
        root.folderId = -1;
        nA = root.add(A);
        nA1 = nA->add(A1);
        nA1->add(A1a);
        root.add(B);
    }

    std::vector<long> Search(const SearchCriteria& c, Node* start, NodeHost* hostOut = nullptr) {
        NodeHost local(&file->connection());
        NodeHost& host = hostOut ? *hostOut : local;
        CUrlSearch s;
        s.SetHost(&host);
        s.SetCriteria(c);
        s.SetStart(start, start->folderId);
        s.Run();
        return host.hits;
    }

    std::unique_ptr<BookmarkFileBuilder> file;
    Node root{-1, {}};
    Node *nA = nullptr, *nA1 = nullptr;
    long A = 0, A1 = 0, A1a = 0, B = 0, a1 = 0, a2 = 0, b1 = 0, c1 = 0, d1 = 0, unchecked = 0, blank = 0;
};

} // namespace

// A search as the form starts (no text, no date, the status boxes as they
// start) finds the valid, updated, not duplicated bookmarks of the folder
// and all its sub-folders, whatever their text and dates.
TEST_F(SearchWalk, CriteriaDefaults) {
    file->Exec(QStringLiteral("update tx_url set url_lastchktime = '2001-01-01 08:15:00', url_notes = 'anything'"));
    EXPECT_EQ(Search(SearchCriteria(), nA), (std::vector<long>{a1, a2, b1, c1}));
    EXPECT_EQ(Search(SearchCriteria(), &root), (std::vector<long>{a1, a2, b1, c1, d1}));
}

TEST(UrlSearch, FolderStatementCarriesTheStatusFlags) {
    const struct {
        bool valid, duplicated, updated;
        const char* flags;
    } cases[] = {{true, false, true, "YNY"}, {false, true, false, "NYN"}, {true, true, true, "YYY"}};
    for (const auto& k : cases) {
        SearchCriteria c;
        c.bValid = k.valid;
        c.bDuplicated = k.duplicated;
        c.bUpdated = k.updated;
        CUrlSearch s;
        s.SetCriteria(c);
        const QString expected =
            QStringLiteral("select url_id, url_name, url_lastacctime, url_lastchktime, url_lastmfytime, \t\turl_address, "
                           "url_notes, url_keywords, url_imp_title, url_imp_addr, url_imp_desc, url_imp_keywds \t\t"
                           "from tx_url where (url_type_id = 1000123) and (url_isvalid = '%1' and url_isduplicated = "
                           "'%2' and \t\turl_isupdated = '%3')")
                .arg(QLatin1Char(k.flags[0]))
                .arg(QLatin1Char(k.flags[1]))
                .arg(QLatin1Char(k.flags[2]));
        EXPECT_EQ(s.BuildFolderSql(1000123), expected) << k.flags;
    }
}

TEST(UrlSearch, MatchDateTakesWholeDays) {
    SearchCriteria c;
    c.timeFrom = QDateTime(QDate(2024, 3, 5), QTime(15, 30));
    c.timeTo = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    CUrlSearch s;
    s.SetCriteria(c);
    const struct {
        const char* text;
        bool match;
    } cases[] = {
        {"2024-03-05 00:00:00", true},  {"2024-03-05 23:59:59", true},  {"2024-03-05 12:00:00", true},
        {"2024-03-04 23:59:59", false}, {"2024-03-06 00:00:00", false}, {"", false},
        {"2024-03-05", false},          {"2024-13-45 10:00:00", false}, {"not a date at all!!", false},
    };
    for (const auto& k : cases) EXPECT_EQ(s.MatchDate(QString::fromLatin1(k.text)), k.match) << k.text;

    c.timeTo = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
    s.SetCriteria(c);
    EXPECT_TRUE(s.MatchDate(QStringLiteral("2024-03-07 23:00:00")));
    EXPECT_FALSE(s.MatchDate(QStringLiteral("2024-03-08 00:00:01")));
}

TEST(UrlSearch, MatchTextTable) {
    // name, address, notes, keywords, imported name, address, notes, keywords
    const QString row[8] = {QStringLiteral("Daily NEWSPAPER"), QStringLiteral("http://paper.example/"),
                            QStringLiteral("read at breakfast"), QStringLiteral("press,daily"),
                            QStringLiteral("The Daily"), QStringLiteral("http://imp.example/"),
                            QStringLiteral("imported note"), QStringLiteral("imported,keys")};
    enum { Name = 1, Address = 2, Notes = 4, Keywords = 8, ImpName = 16, ImpAddress = 32, ImpNotes = 64, ImpKeys = 128 };
    const struct {
        const char* text;
        int fields;
        bool caseSensitive;
        bool match;
    } cases[] = {
        {"", Name, false, true},              // no text: everything
        {"absent", 0, false, true},           // no field: everything
        {"news", Name, false, true},          // lower case finds upper case inside a longer text
        {"news", Name, true, false},          // ... unless the case counts
        {"NEWS", Name, true, true},
        {"breakfast", Name | Address, false, false},   // only the chosen columns
        {"breakfast", Notes, false, true},
        {"PRESS", Keywords, false, true},
        {"the daily", ImpName, false, true},
        {"imp.example", ImpAddress, false, true},
        {"imported note", ImpNotes, false, true},
        {"keys", ImpKeys, false, true},
        {"daily newspaper read", Name | Notes, false, false},   // one substring, not words
        {"http://paper.example/x", Address, false, false},      // longer than the column
    };
    for (const auto& k : cases) {
        SearchCriteria c;
        c.strText = QString::fromLatin1(k.text);
        c.bInName = k.fields & Name;
        c.bInAddress = k.fields & Address;
        c.bInNotes = k.fields & Notes;
        c.bInKeywords = k.fields & Keywords;
        c.bInImpName = k.fields & ImpName;
        c.bInImpAddress = k.fields & ImpAddress;
        c.bInImpNotes = k.fields & ImpNotes;
        c.bInImpKeywords = k.fields & ImpKeys;
        c.bCaseSensitive = k.caseSensitive;
        CUrlSearch s;
        s.SetCriteria(c);
        EXPECT_EQ(s.MatchText(row), k.match) << k.text << " fields " << k.fields;
    }
    // Letters beyond ASCII are upper-cased on both sides too.
    SearchCriteria c;
    c.bInName = true;
    const QString other[8] = {QStringLiteral("Reise \u00DCber Land")};
    for (const QString& text : {QStringLiteral("\u00FCber"), QStringLiteral("\u00DCBER L"), QStringLiteral("reise")}) {
        c.strText = text;
        CUrlSearch s;
        s.SetCriteria(c);
        EXPECT_TRUE(s.MatchText(other)) << text.toStdString();
    }
    c.strText = QStringLiteral("uber");
    CUrlSearch s;
    s.SetCriteria(c);
    EXPECT_FALSE(s.MatchText(other));
}

TEST_F(SearchWalk, ScopeAndSubfolderRules) {
    const struct {
        const char* what;
        bool subfolders;
        int start;   // 0 the file node, 1 folder A, 2 folder A1
    } cases[] = {
        {"folder with sub-folders", true, 1}, {"folder alone", false, 1}, {"inner folder", true, 2},
        {"file with sub-folders", true, 0},   {"file without sub-folders", false, 0},
    };
    const std::vector<std::vector<long>> expected = {
        {a1, a2, b1, c1}, {a1, a2}, {b1, c1}, {a1, a2, b1, c1, d1}, {a1, a2, b1, c1, d1}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SearchCriteria c;
        c.bIncludeSubfolders = cases[i].subfolders;
        c.nScope = cases[i].start == 0 ? SearchCriteria::ScopeFile : SearchCriteria::ScopeFolder;
        Node* start = cases[i].start == 0 ? &root : cases[i].start == 1 ? nA : nA1;
        EXPECT_EQ(Search(c, start), expected[i]) << cases[i].what;   // depth first, in the tree's order
    }
}

TEST_F(SearchWalk, StatusFiltersMatchExactly) {
    const long nullFlag = file->AddBookmark(A, QStringLiteral("no flags"), QStringLiteral("http://n.example/"));
    const long dup = file->AddBookmark(
        A, QStringLiteral("dup"), QStringLiteral("http://dup.example/"),
        With(kUrlSearchShown, {{QStringLiteral("url_isduplicated"), QStringLiteral("Y")}}));
    const long invalid = file->AddBookmark(A, QStringLiteral("bad"), QStringLiteral("http://bad.example/"),
                                           With(kUrlSearchShown, {{QStringLiteral("url_isvalid"), QStringLiteral("N")}}));
    const long deleted = file->AddBookmark(A, QStringLiteral("gone"), QStringLiteral("http://gone.example/"), kUrlSearchShown,
                                           QStringLiteral("D"));
    SearchCriteria c;
    c.bIncludeSubfolders = false;
    EXPECT_EQ(Search(c, nA), (std::vector<long>{a1, a2, deleted}));   // searches take every edit_flag
    c.bDuplicated = true;
    EXPECT_EQ(Search(c, nA), std::vector<long>{dup});
    c.bDuplicated = false;
    c.bValid = false;
    EXPECT_EQ(Search(c, nA), std::vector<long>{invalid});
    (void)nullFlag;   // NULL flags match neither setting
}

// Bookmarks never checked (NULL flags) or with empty flags pass no setting
// of the three boxes, in a folder search and in a whole file's pass alike;
// both paths find the same bookmarks in the same order for every setting.
TEST_F(SearchWalk, NoStatusSettingFindsBookmarksWithNullOrEmptyFlags) {
    file->AddBookmark(B, QStringLiteral("news bad"), QStringLiteral("http://bad.example/"),
                      With(kUrlSearchShown, {{QStringLiteral("url_isvalid"), QStringLiteral("N")}}));
    file->AddBookmark(A1a, QStringLiteral("news dup"), QStringLiteral("http://dup.example/"),
                      With(kUrlSearchShown, {{QStringLiteral("url_isduplicated"), QStringLiteral("Y")}}));
    Node* nB = root.children[1].get();
    int found = 0;
    for (int bits = 0; bits < 8; ++bits) {
        SearchCriteria c;
        c.bValid = bits & 1;
        c.bDuplicated = bits & 2;
        c.bUpdated = bits & 4;
        const std::vector<long> whole = Search(c, &root);
        std::vector<long> byFolder = Search(c, nA);
        for (long id : Search(c, nB)) byFolder.push_back(id);
        EXPECT_EQ(whole, byFolder) << "valid, duplicated, updated: " << bits;
        for (long id : whole) EXPECT_TRUE(id != unchecked && id != blank) << "found with no flags, setting " << bits;
        found += int(whole.size());
    }
    EXPECT_EQ(found, 7);   // the five of the default setting, the invalid one and the duplicate
}

TEST_F(SearchWalk, TextAndDateFiltersTogether) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    file->Exec(QStringLiteral("update tx_url set url_lastchktime = '%1 08:15:00' where url_id in (%2, %3)")
                   .arg(today).arg(a1).arg(d1));
    file->Exec(QStringLiteral("update tx_url set url_lastchktime = '2001-01-01 08:15:00' where url_id = %1").arg(b1));
    SearchCriteria c;
    c.strText = QStringLiteral("news");
    c.bInName = true;
    EXPECT_EQ(Search(c, &root), (std::vector<long>{a1, b1, d1}));
    c.bInAddress = true;
    EXPECT_EQ(Search(c, &root), (std::vector<long>{a1, b1, c1, d1}));
    c.nDateField = SearchCriteria::DateLastCheck;   // from and to: today
    EXPECT_EQ(Search(c, &root), (std::vector<long>{a1, d1}));
    c.nDateField = SearchCriteria::DateLastAccess;  // empty column: never passes
    EXPECT_TRUE(Search(c, &root).empty());
}

// Each text field searched alone, from a folder and as a whole file: it
// finds the one bookmark that holds the text there, and no bookmark for a
// text only another field holds.
TEST_F(SearchWalk, EachFieldAloneFindsOnlyWhatItHolds) {
    const char* const columns[8] = {"url_name",      "url_address",  "url_notes",    "url_keywords",
                                    "url_imp_title", "url_imp_addr", "url_imp_desc", "url_imp_keywds"};
    long ids[8];
    for (int f = 0; f < 8; ++f) {
        // Every field of the bookmark holds plain text; only field f holds "zq<f>".
        QMap<QString, QString> fields = kUrlSearchShown;
        for (int g = 2; g < 8; ++g) fields[QString::fromLatin1(columns[g])] = QStringLiteral("plain");
        QString name = QStringLiteral("plain"), address = QStringLiteral("http://plain.example/");
        const QString marker = QStringLiteral("zq%1").arg(f);
        if (f == 0) name = marker;
        else if (f == 1) address = QStringLiteral("http://") + marker + QStringLiteral(".example/");
        else fields[QString::fromLatin1(columns[f])] = marker;
        ids[f] = file->AddBookmark(B, name, address, fields);
    }
    Node* folderB = root.children[1].get();
    for (int field = 0; field < 8; ++field) {
        for (int text = 0; text < 8; ++text) {
            SCOPED_TRACE(std::string(columns[field]) + " searched for the text of " + columns[text]);
            SearchCriteria c;
            c.strText = QStringLiteral("ZQ%1").arg(text);
            bool* in[8] = {&c.bInName,   &c.bInAddress,    &c.bInNotes,    &c.bInKeywords,
                           &c.bInImpName, &c.bInImpAddress, &c.bInImpNotes, &c.bInImpKeywords};
            *in[field] = true;
            const std::vector<long> want = field == text ? std::vector<long>{ids[field]} : std::vector<long>{};
            EXPECT_EQ(Search(c, folderB), want);
            EXPECT_EQ(Search(c, &root), want);
        }
    }
}

// Each date field, from a folder and as a whole file: only the bookmark
// whose own column of that field is in the range is found.
TEST_F(SearchWalk, EachDateFieldReadsItsOwnColumn) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:15:00");
    const QString old = QStringLiteral("2001-01-01 08:15:00");
    const struct {
        int field;
        const char* column;
    } dates[] = {
        {SearchCriteria::DateLastAccess, "url_lastacctime"},
        {SearchCriteria::DateLastCheck, "url_lastchktime"},
        {SearchCriteria::DateLastModify, "url_lastmfytime"},
    };
    QMap<int, long> ids;
    for (const auto& d : dates) {
        QMap<QString, QString> fields = kUrlSearchShown;
        for (const auto& e : dates) fields[QString::fromLatin1(e.column)] = &e == &d ? today : old;
        ids[d.field] = file->AddBookmark(B, QString::fromLatin1(d.column), QStringLiteral("http://d.example/"), fields);
    }
    Node* folderB = root.children[1].get();
    for (const auto& d : dates) {
        SCOPED_TRACE(d.column);
        SearchCriteria c;
        c.nDateField = d.field;   // from and to: today
        EXPECT_EQ(Search(c, folderB), std::vector<long>{ids[d.field]});
        EXPECT_EQ(Search(c, &root), std::vector<long>{ids[d.field]});
    }
}

TEST_F(SearchWalk, StopKeepsTheHitsFoundSoFar) {
    {   // Folder by folder: the stop ends the search at once.
        NodeHost host(&file->connection());
        CUrlSearch s;
        host.onHit = [&] {
            if (host.hits.size() == 2) s.SetStop(true);
        };
        s.SetHost(&host);
        s.SetCriteria(SearchCriteria());
        s.SetStart(nA, A);
        s.Run();
        EXPECT_EQ(host.hits, (std::vector<long>{a1, a2}));
        EXPECT_EQ(host.tested, (QStringList{QStringLiteral("a1 News"), QStringLiteral("a2 Weather")}));
        EXPECT_GT(host.pumps, 2);   // the user's input gets in between rows
    }
    {   // A whole file stopped while its rows are read: what was found is listed.
        NodeHost host(&file->connection());
        CUrlSearch s;
        host.onTest = [&] {
            if (host.tested.size() == 3) s.SetStop(true);
        };
        s.SetHost(&host);
        s.SetCriteria(SearchCriteria());
        s.SetStart(&root, -1);
        s.Run();
        EXPECT_EQ(host.hits, (std::vector<long>{a1, a2, b1}));
        EXPECT_EQ(host.tested.size(), 3);
    }
    {   // ... and stopped while listing: the rest is left out.
        NodeHost host(&file->connection());
        CUrlSearch s;
        host.onHit = [&] {
            if (host.hits.size() == 1) s.SetStop(true);
        };
        s.SetHost(&host);
        s.SetCriteria(SearchCriteria());
        s.SetStart(&root, -1);
        s.Run();
        EXPECT_EQ(host.hits, std::vector<long>{a1});
    }
}

TEST_F(SearchWalk, AWholeFileIsReadInOnePassInTheWalksOrder) {
    // Rows added later to an earlier folder still come out with that folder.
    const long late = file->AddBookmark(A, QStringLiteral("late news"), QStringLiteral("http://late.example/"), kUrlSearchShown);
    file->AddBookmark(0, QStringLiteral("orphan news"), QStringLiteral("http://orphan.example/"), kUrlSearchShown);
    NodeHost host(&file->connection());
    CUrlSearch s;
    SearchCriteria c;
    c.strText = QStringLiteral("NEWS");
    c.bInName = true;
    s.SetHost(&host);
    s.SetCriteria(c);
    s.SetStart(&root, -1);
    s.Run();
    EXPECT_EQ(host.hits, (std::vector<long>{a1, late, b1, d1}));   // the orphan is in no folder of the tree
    EXPECT_EQ(s.GetStatementCount(), 1);
    EXPECT_EQ(s.GetFolderCount(), 4);
    EXPECT_EQ(s.GetHitCount(), 4);
}

TEST_F(SearchWalk, FailingFolderStatementGoesOnWithChildren) {
    file->Exec(QStringLiteral("alter table tx_url rename column url_imp_keywds to url_imp_kw"));
    NodeHost host(&file->connection());
    CUrlSearch s;
    s.SetHost(&host);
    s.SetCriteria(SearchCriteria());
    s.SetStart(nA, A);
    s.Run();
    EXPECT_TRUE(host.hits.empty());
    EXPECT_EQ(s.GetFolderCount(), 3);   // A and both folders below it were still tried
}

TEST_F(SearchWalk, AWholeFileLongerThanOneReadListsEveryHitOnce) {
    // More rows than one read of the pass takes, spread over two folders,
    // with a hit right at the ends of the reads.
    ASSERT_TRUE(file->Exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 12001) "
        "insert into tx_url (url_id, url_name, url_address, url_type_id, url_isvalid, url_isduplicated, url_isupdated, "
        "edit_flag) select 2000000 + i, 'bulk news ' || i, 'http://bulk.example/' || i, case when i % 2 = 1 then %1 "
        "else %2 end, 'Y', 'N', 'Y', 'A' from n").arg(A).arg(B)));
    SearchCriteria c;
    c.strText = QStringLiteral("news");
    c.bInName = true;
    const std::vector<long> hits = Search(c, &root);
    EXPECT_EQ(hits.size(), size_t(12001 + 3));   // and a1, b1, d1
    std::vector<long> sorted = hits;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a hit listed twice";
    EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), 2000000 + 12001));
}

// A folder of many rows is read a piece at a time: its first hits are listed
// while the rest of it is still unread (a bookmark added to its end then is
// found too), and each hit comes once, in the order of the keys.
TEST_F(SearchWalk, AFolderOfManyRowsListsItsHitsAsTheyAreRead) {
    ASSERT_TRUE(file->Exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 12001) "
        "insert into tx_url (url_id, url_name, url_address, url_type_id, url_isvalid, url_isduplicated, url_isupdated, "
        "edit_flag) select 2000000 + i, case when i % 3 = 0 then 'bulk news ' else 'bulk ' end || i, "
        "'http://bulk.example/' || i, %1, 'Y', 'N', 'Y', 'A' from n").arg(A)));
    SearchCriteria c;
    c.strText = QStringLiteral("news");
    c.bInName = true;
    c.bIncludeSubfolders = false;
    NodeHost host(&file->connection());
    long late = 0;
    host.onHit = [&] {
        if (host.hits.size() == 1)
            late = file->AddBookmark(A, QStringLiteral("late news"), QStringLiteral("http://late.example/"), kUrlSearchShown);
    };
    const std::vector<long> hits = Search(c, nA, &host);
    ASSERT_GT(late, 0);
    ASSERT_EQ(hits.size(), size_t(1 + 12001 / 3 + 1));   // a1, every third bulk row, the late one
    EXPECT_EQ(hits.front(), a1);
    EXPECT_EQ(hits.back(), late);
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end()));
    EXPECT_EQ(std::adjacent_find(hits.begin(), hits.end()), hits.end()) << "a hit listed twice";
}

// A read that breaks off in the middle of a search ends it, and the search
// tells that it did not finish; the hits found before it stay listed.
TEST_F(SearchWalk, AReadThatBreaksOffMidwayEndsTheSearchAsFailed) {
    ASSERT_TRUE(file->Exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 12001) "
        "insert into tx_url (url_id, url_name, url_address, url_type_id, url_isvalid, url_isduplicated, url_isupdated, "
        "edit_flag) select 2000000 + i, 'bulk ' || i, 'http://bulk.example/' || i, %1, 'Y', 'N', 'Y', 'A' from n")
                               .arg(A)));
    for (Node* start : {nA, &root}) {
        SCOPED_TRACE(start == nA ? "folder A and below" : "whole file");
        ASSERT_GT(Search(SearchCriteria(), start).size(), size_t(12001));
        // The second read of the search breaks off.
        tavlex_test::StatementHook hook("order by url_id limit", 2);
        NodeHost host(&file->connection());
        CUrlSearch s;
        s.SetHost(&host);
        s.SetCriteria(SearchCriteria());
        s.SetStart(start, start->folderId);
        s.Run();
        EXPECT_TRUE(s.HasFailed());
        EXPECT_EQ(hook.OnMainThread().size(), size_t(2)) << "no read after the one that broke off";
        EXPECT_FALSE(host.hits.empty());
        EXPECT_LT(host.hits.size(), size_t(12001));
        if (start == nA) {
            EXPECT_EQ(std::find(host.hits.begin(), host.hits.end(), b1), host.hits.end()) << "nothing below A was read";
        }
    }
    // A search that reads everything has not failed.
    CUrlSearch s;
    NodeHost host(&file->connection());
    s.SetHost(&host);
    s.SetCriteria(SearchCriteria());
    s.SetStart(nA, A);
    s.Run();
    EXPECT_FALSE(s.HasFailed());
}

// The whole-file pass tests plain ASCII cells on their bytes and every other
// cell as the folder search does: both must find the same rows.
TEST_F(SearchWalk, TheWholeFilePassMatchesTextAsTheFolderSearchDoes) {
    const struct {
        const char* name;
        const char* notes;
        const char* needle;
        bool caseSensitive;
        bool found;
    } cases[] = {
        {"Alpha Centauri", "", "CENTAUR", false, true},
        {"Alpha Centauri", "", "CENTAUR", true, false},
        {"Straße", "", "STRASSE", false, true},            // upper-casing makes two letters of one
        {"Ärger", "", "ärg", false, true},
        {"plain", "Überall", "überall", false, true},       // an ASCII name, the match in the notes
        {"ends in blanks   ", "", "blanks ", false, false},  // blanks at a cell's end are not text
        {"tab\there", "", "B\tH", false, true},
        {"no match", "nothing", "zebra", false, false},
    };
    for (const auto& k : cases) {
        const long id = file->AddBookmark(B, QString::fromUtf8(k.name), QStringLiteral("http://t.example/"),
                                          With(kUrlSearchShown, {{QStringLiteral("url_notes"), QString::fromUtf8(k.notes)}}));
        SearchCriteria c;
        c.strText = QString::fromUtf8(k.needle);
        c.bInName = c.bInNotes = true;
        c.bCaseSensitive = k.caseSensitive;
        const std::vector<long> whole = Search(c, &root);
        const std::vector<long> byFolder = Search(c, root.children[1].get());
        const bool inWhole = std::find(whole.begin(), whole.end(), id) != whole.end();
        const bool inFolder = std::find(byFolder.begin(), byFolder.end(), id) != byFolder.end();
        EXPECT_EQ(inWhole, k.found) << k.name << " / " << k.needle;
        EXPECT_EQ(inFolder, k.found) << k.name << " / " << k.needle;
        file->connection().Execute(QStringLiteral("delete from tx_url where url_id = %1").arg(id));
    }
}

// Folders ten thousand deep, searched from the top and as a whole file on a
// thread with a small stack: the walk keeps its place without a call per level.
TEST(UrlSearchDeep, TenThousandLevelsAreSearchedWithoutACallPerLevel) {
    BookmarkFileBuilder file(tavlex_test::MakeTempSubdir(QStringLiteral("deepsearch")) + QStringLiteral("/deep.tx"));
    ASSERT_TRUE(file.ok());
    constexpr int kDepth = 10000;
    Node root{-1, {}};
    Node* at = &root;
    long parent = 0, deepest = 0;
    ASSERT_TRUE(file.connection().Execute(QStringLiteral("begin")));
    for (int i = 0; i < kDepth; ++i) {
        parent = file.AddFolder(parent, QStringLiteral("F%1").arg(i));
        at = at->add(parent);
    }
    deepest = file.AddBookmark(parent, QStringLiteral("deep one"), QStringLiteral("http://deep.example/"), kUrlSearchShown);
    ASSERT_TRUE(file.connection().Execute(QStringLiteral("commit")));
    std::vector<long> fromTop, whole;
    auto search = [&](Node* start, std::vector<long>& hits) {
        NodeHost host(&file.connection());
        CUrlSearch s;
        s.SetHost(&host);
        SearchCriteria c;
        c.strText = QStringLiteral("deep");
        c.bInName = true;
        s.SetCriteria(c);
        s.SetStart(start, start->folderId);
        s.Run();
        hits = host.hits;
    };
    QThread* worker = QThread::create([&] {
        search(root.children[0].get(), fromTop);
        search(&root, whole);
    });
    worker->setStackSize(256 * 1024);
    worker->start();
    ASSERT_TRUE(worker->wait(120000));
    delete worker;
    EXPECT_EQ(fromTop, std::vector<long>{deepest});
    EXPECT_EQ(whole, std::vector<long>{deepest});
}
