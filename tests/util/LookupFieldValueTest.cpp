#include "util/LookupFieldValue.h"

#include "support/BookmarkFileBuilder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(LookupFieldValue, ReadsOneValueOrNothing) {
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
    EXPECT_EQ(LookupFieldValue(nullptr, "tx_url", "url_id", "url_name", id), "");
}

} // namespace
