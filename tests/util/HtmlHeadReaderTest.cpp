/*
 * Checks the case-insensitive text search and the page head reader that uses it. FindTextNoCase is
 * driven by a table of text, start index and pattern: it returns where the match starts, or -1,
 * and it writes an end index through its last argument. The head reader tests pass whole pages to
 * GetTitle, GetKeywords and GetDescription. Each output starts as the sentinel "(kept)", so an
 * unchanged sentinel shows that a reader left its output alone. A last test checks the index that
 * GetTitle returns.
 */
#include "util/CHtmlHeadReader.h"
#include "util/TextSearch.h"

#include <gtest/gtest.h>

namespace {

// One search: the text, the start index, the pattern, the expected start of the match (-1 for
// none) and the expected end index, which every miss in the table gives as 0.
struct FindCase {
    const char* text;
    int start;
    const char* pattern;
    int found;
    int end;
};

TEST(FindTextNoCase, MatchesWithoutCaseAndSkipsBlanks) {
    // Worked case: in "x A B" the pattern "ab" starts at 'A' (index 2), the blank at 3 is skipped,
    // 'B' is at 4, and the end is one past it, 5. In the keywords case the pattern has no blank
    // before content=, the text's blank is skipped, and the end 30 lands on the 'k' of the value.
    const FindCase cases[] = {
        {"x A B", 0, "ab", 2, 5},            // blank in the text skipped
        {"a b", 0, "a b", 0, 3},             // blank in the pattern matches a blank
        {"<TITLE>x", 0, "<title>", 0, 7},
        {"abc abc", 1, "ABC", 4, 7},
        {"abc", 0, "abcd", -1, 0},           // pattern longer than the text
        {"abc", -1, "a", -1, 0},
        {"abc", 3, "c", -1, 0},
        {"a", 0, "a b", -1, 0},
        {"ab   ", 0, "a b", -1, 0},          // blanks at the end never stand for a letter
        {"meta name=\"keywords\" content=\"k\"", 0, "meta name=\"keywords\"content=\"", 0, 30},
        {"xyz", 0, "q", -1, 0},
    };
    for (const FindCase& c : cases) {
        // -7 is a value that no case expects, so a call that leaves end unwritten fails the check
        // below, misses included.
        int end = -7;
        EXPECT_EQ(FindTextNoCase(QString::fromUtf8(c.text), c.start, QString::fromUtf8(c.pattern), end), c.found)
            << c.text << " / " << c.pattern;
        EXPECT_EQ(end, c.end) << c.text << " / " << c.pattern;
    }
}

// One page and what each of the three readers should leave in its output; "(kept)" means the
// reader must not touch it.
struct HeadCase {
    const char* page;
    const char* title;        // expected; "(kept)" when the old value stays
    const char* keywords;
    const char* description;
};

TEST(CHtmlHeadReader, ReadsTitleKeywordsAndDescription) {
    // The table shows these rules: a title tag with no closing tag clears the title to "",
    // attributes in the order content then name are not recognised, a value ends at the first
    // quote after content=, and an unclosed value clears keywords to "".
    const HeadCase cases[] = {
        {"<html><head><title>Home</title>"
         "<meta name=\"keywords\" content=\"a,b\">"
         "<meta name=\"description\" content=\"About us\"></head>",
         "Home", "a,b", "About us"},
        {"<HTML><HEAD><TITLE>Caps</TITLE><META NAME=\"KEYWORDS\" CONTENT=\"K\"></HEAD>", "Caps", "K", "(kept)"},
        {"<title>No end", "", "(kept)", "(kept)"},
        {"</title><title>late", "", "(kept)", "(kept)"},
        {"<meta content=\"c\" name=\"keywords\">", "(kept)", "(kept)", "(kept)"},
        {"<meta name=\"keywords\" content=\"x, y\" /><p>\"></p>", "(kept)", "x, y", "(kept)"},
        {"<meta name=\"description\" content=\"d\" /><meta name=\"keywords\" content=\"k\"/>",
         "(kept)", "k", "d"},
        {"<meta name=\"description\" content=\"only\">", "(kept)", "(kept)", "only"},
        {"<meta_name=\"description\" content=\"under\">", "(kept)", "(kept)", "under"},
        {"<meta name=\"keywords\" content=\"open", "(kept)", "", "(kept)"},
        {"<title></title>", "", "(kept)", "(kept)"},
    };
    for (const HeadCase& c : cases) {
        const QString page = QString::fromUtf8(c.page);
        // Each output is given the sentinel first, so a reader that finds nothing is seen to keep
        // the old value.
        QString title = "(kept)", keywords = "(kept)", description = "(kept)";
        CHtmlHeadReader::GetTitle(page, title);
        CHtmlHeadReader::GetKeywords(page, keywords);
        CHtmlHeadReader::GetDescription(page, description);
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.page;
        EXPECT_EQ(keywords, QString::fromUtf8(c.keywords)) << c.page;
        EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.page;
    }
}

// GetTitle returns the index just past "</title>": "<title>" is 7 characters, "ab" 2 and
// "</title>" 8, giving 17. A title with no closing tag, or no title at all, returns 0.
TEST(CHtmlHeadReader, TitleResultIsIndexAfterClosingTag) {
    QString title;
    EXPECT_EQ(CHtmlHeadReader::GetTitle("<title>ab</title>xyz", title), 17);
    EXPECT_EQ(CHtmlHeadReader::GetTitle("<title>ab", title), 0);
    EXPECT_EQ(CHtmlHeadReader::GetTitle("none", title), 0);
}

} // namespace
