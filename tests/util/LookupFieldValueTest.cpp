/*
 * Checks the lookup of one column value of a tx_url row by key in a bookmark file built for the
 * test. LookupFieldValue returns the whole value with trailing blanks removed.
 * LookupFieldValuePrefix returns at most n characters and reports through a flag whether the
 * stored value goes on past them. Both return "" for a missing row, a failing statement or a null
 * connection.
 */
#include "util/LookupFieldValue.h"

#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(LookupFieldValue, ReadsOneValueOrNothing) {
    // The builder makes a fresh file in its own temporary folder, and ok() must hold before
    // anything is added to it.
    tavlex_test::BookmarkFileBuilder file(tavlex_test::MakeTempSubdir("lookup") + "/l.tx");
    ASSERT_TRUE(file.ok());
    const long folder = file.AddFolder(0, "Folder");
    ASSERT_GT(folder, 0);
    const long id = file.AddBookmark(folder, "Example", "http://example.com/  ");
    ASSERT_GT(id, 0);

    const struct { const char* column; long key; const char* value; } cases[] = {
        {"url_address", id, "http://example.com/"},   // trailing blanks removed
        {"url_name", id, "Example"},
        {"url_address", id + 1000, ""},               // no such row
        {"no_such_column", id, ""},                   // the statement fails
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupFieldValue(&file.connection(), "tx_url", "url_id", c.column, c.key), QString(c.value))
            << c.column << " " << c.key;
    // A null connection also gives "" instead of a value.
    EXPECT_EQ(LookupFieldValue(nullptr, "tx_url", "url_id", "url_name", id), "");
}

} // namespace

// A prefix of at most n characters, and whether the value goes on: the
// stored bytes are read only as far as n characters reach.
TEST(LookupFieldValuePrefix, ReadsAtMostTheCharactersShown) {
    tavlex_test::BookmarkFileBuilder file(tavlex_test::MakeTempSubdir("lookupprefix") + "/p.tx");
    ASSERT_TRUE(file.ok());
    const long folder = file.AddFolder(0, "Folder");
    // Both characters take several bytes in UTF-8. The clef needs a pair of QChars, which is what
    // the case "a pair is never cut" relies on.
    const QString euro = QString::fromUtf8("\xe2\x82\xac"), clef = QString::fromUtf8("\xf0\x9d\x84\x9e");
    const struct {
        const char* what;
        QString stored;   // a null string stores NULL
        int max;
        QString shown;
        bool longer;
    } cases[] = {
        {"short", "abc  ", 10, "abc", false},
        {"exactly the most", "abcde", 5, "abcde", false},
        {"one more", "abcdef", 5, "abcde", true},
        {"multi-byte characters count once", euro.repeated(6), 5, euro.repeated(5), true},
        {"a pair is never cut", "ab" + clef + "c", 3, "ab" + clef, true},
        {"NULL", QString(), 5, "", false},
        {"empty", "", 5, "", false},
    };
    for (const auto& c : cases) {
        const long id = file.AddBookmark(folder, "x", "http://x/");
        // NULL needs its own statement because the other values are put between quotes in the SQL;
        // none of the stored values contains a quote.
        if (c.stored.isNull()) ASSERT_TRUE(file.Exec(QString("update tx_url set url_dologs = NULL where url_id = %1").arg(id)));
        else ASSERT_TRUE(file.Exec(QString("update tx_url set url_dologs = '%1' where url_id = %2").arg(c.stored).arg(id)));
        // The flag starts as the opposite of what the case expects, so a call that does not write
        // it fails the check.
        bool longer = !c.longer;
        // Worked case: with at most 3 characters, "ab", the clef and "c" give a, b and the whole
        // clef, because the pair counts as one character. The flag is true because "c" remains.
        EXPECT_EQ(LookupFieldValuePrefix(&file.connection(), "tx_url", "url_dologs", id, c.max, &longer), c.shown) << c.what;
        EXPECT_EQ(longer, c.longer) << c.what;
    }
    // A number is not text: the engine's own cut.
    const long id = file.AddBookmark(folder, "n", "http://n/");
    // A number stored in the column is still cut to 4 characters, "1234", and the flag is set
    // because digits remain.
    ASSERT_TRUE(file.Exec(QString("update tx_url set url_dologs = 1234567 where url_id = %1").arg(id)));
    bool longer = false;
    EXPECT_EQ(LookupFieldValuePrefix(&file.connection(), "tx_url", "url_dologs", id, 4, &longer), "1234");
    EXPECT_TRUE(longer);
    // No such row gives "".
    EXPECT_EQ(LookupFieldValuePrefix(&file.connection(), "tx_url", "url_dologs", id + 100, 4, &longer), "");
    // The flag argument can be left out.
    EXPECT_EQ(LookupFieldValuePrefix(nullptr, "tx_url", "url_dologs", id, 4), "");
}
