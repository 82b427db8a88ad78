#include "RecordingSink.h"

#include "impexp/CNetscapeParser.h"
#include "impexp/HtmlText.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QStringEncoder>

#include <gtest/gtest.h>

using tavlex_test::RecordingSink;

namespace {

QString TreeOf(const char* text) {
    RecordingSink sink;
    CNetscapeParser::Parse(QString::fromUtf8(text), sink);
    EXPECT_EQ(sink.depth, 0) << "every folder begun is ended";
    return sink.tree();
}

struct Snippet {
    const char* style;
    const char* text;
    const char* tree;
};

// Bookmark files in the ways the major browsers (and older ones) write them.
const Snippet kSnippets[] = {
    {"firefox",
     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
     "<!-- This is an automatically generated file.\n     It will be read and overwritten.\n     DO NOT EDIT! -->\n"
     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
     "<meta http-equiv=\"Content-Security-Policy\"\n"
     "      content=\"default-src 'self'; script-src 'none'; img-src data: *; object-src 'none'\"></meta>\n"
     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n"
     "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks "
     "Toolbar</H3>\n"
     "    <DL><p>\n"
     "        <DT><A HREF=\"https://www.example.org/\" ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000002\" "
     "ICON_URI=\"https://www.example.org/favicon.ico\" ICON=\"data:image/png;base64,iVBORw0KGgo=\">Example &amp; "
     "Co</A>\n"
     "        <DD>First line of a note\n"
     "    </DL><p>\n"
     "    <HR>\n"
     "    <DT><A HREF=\"https://mozilla.example/\" ADD_DATE=\"1\" LAST_MODIFIED=\"2\">Get Help</A>\n"
     "</DL>\n",
     "F(Bookmarks Toolbar){ B(Example & Co|https://www.example.org/|First line of a note) } "
     "B(Get Help|https://mozilla.example/|~)"},
    {"chrome",
     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
     "    <DT><H3 ADD_DATE=\"13300000000\" LAST_MODIFIED=\"13300000001\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks "
     "bar</H3>\n"
     "    <DL><p>\n"
     "        <DT><A HREF=\"https://news.example/\" ADD_DATE=\"13300000000\" ICON=\"data:image/png;base64,AAAA\">News</A>\n"
     "        <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"0\">Work</H3>\n"
     "        <DL><p>\n"
     "            <DT><A HREF=\"https://wiki.example/?a=1&amp;b=2\" ADD_DATE=\"1\">Wiki &#39;team&#39;</A>\n"
     "        </DL><p>\n"
     "    </DL><p>\n"
     "    <DT><H3 ADD_DATE=\"1\" LAST_MODIFIED=\"0\">Other bookmarks</H3>\n"
     "    <DL><p>\n    </DL><p>\n"
     "</DL><p>\n",
     "F(Bookmarks bar){ B(News|https://news.example/|~) F(Work){ B(Wiki 'team'|https://wiki.example/?a=1&b=2|~) } } "
     "F(Other bookmarks){ }"},
    {"netscape 4 with notes",
     "<DL><p>\n<DT><H3 FOLDED ADD_DATE=\"970000000\">Links</H3>\n<DL><p>\n"
     "<DT><A HREF=\"http://home.example/\" ADD_DATE=\"1\" LAST_VISIT=\"2\" LAST_MODIFIED=\"3\">Home</A>\n"
     "<DD>note one\n"
     "    <DT><A HREF=\"http://two.example/\">Two</A>\n"
     "<DD>last note  \n"
     "</DL><p>\n</DL><p>\n",
     "F(Links){ B(Home|http://home.example/|note one) B(Two|http://two.example/|last note) }"},
    {"lower case, other order, over several lines, blanks before a line break",
     "<dl><p>\n  <dt><h3 last_modified=\"2\" add_date=\"1\">lower \r\n    case</h3>\n  <dl><p>\n"
     "    <dt><a add_date=\"1\"\n           href=\"http://multi.example/path\"\n           last_visit=\"0\">Multi \t\n"
     "           line  \n  name</a>\n"
     "    <dd>Note over\n        two lines\n"
     "  </dl><p>\n</dl>\n",
     "F(lower case){ B(Multi line name|http://multi.example/path|Note over\n        two lines) }"},
    {"bookmarklet, separator, entities, non-ASCII",
     "<DL><p>\n"
     "<DT><A HREF=\"javascript:void(location.href='http://x.example/?u='+encodeURIComponent(location.href))\">Save "
     "&#x27;it&#x27;</A>\n"
     "<HR>\n"
     "<DT><A HREF=\"https://xn--tda.example/\">Gr\xC3\xBC\xC3\x9F" "e &lt;tag&gt; &quot;q&quot; &eacute;t&eacute;</A>\n"
     "</DL>\n",
     "B(Save 'it'|javascript:void(location.href='http://x.example/?u='+encodeURIComponent(location.href))|~) "
     "B(Gr\xC3\xBC\xC3\x9F" "e <tag> \"q\" \xC3\xA9t\xC3\xA9|https://xn--tda.example/|~)"},
    {"unquoted and single-quoted addresses",
     "<DL><DT><A HREF=http://bare.example/>Bare</A><DT><A HREF='http://single.example/'>Single</A></DL>",
     "B(Bare|http://bare.example/|~) B(Single|http://single.example/|~)"},
    {"a note ends before a following heading",
     "<DL><p>\n<DT><A HREF=\"http://a.example/\">A</A>\n<DD>about A\n<DT><H3>Sub</H3>\n<DL><p>\n</DL><p>\n</DL><p>\n",
     "B(A|http://a.example/|about A) F(Sub){ }"},
    {"a folder without its list, a folder with a description",
     "<DL><p>\n<DT><H3>Empty</H3>\n<DT><H3>Described</H3>\n<DD>folder description\n<DL><p>\n"
     "<DT><A HREF=\"http://d.example/\">D</A>\n</DL><p>\n</DL><p>\n",
     "F(Empty){ } F(Described){ B(D|http://d.example/|~) }"},
    {"lists left open at the end", "<DL><p><DT><H3>X</H3><DL><p><DT><A HREF=\"http://x.example/\">x</A>",
     "F(X){ B(x|http://x.example/|~) }"},
    {"no list at all: items at the top",
     "<DT><A HREF=\"http://a.example/\">A</A>\n<DT><H3>F</H3>\n", "B(A|http://a.example/|~) F(F){ }"},
    {"top folders without a list around them",
     "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<HTML>\n"
     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
     "<Title>Bookmarks</Title>\n<H1>Bookmarks</H1>\n"
     "<DT><H3 FOLDED ADD_DATE=\"1\">Favorites bar</H3>\n<DL><p>\n"
     "    <DT><A HREF=\"https://bar.example/\" ADD_DATE=\"1\">Bar</A>\n"
     "</DL><p>\n"
     "<DT><H3 FOLDED ADD_DATE=\"1\">Work</H3>\n<DL><p>\n"
     "    <DT><H3 FOLDED ADD_DATE=\"1\">Projects</H3>\n    <DL><p>\n"
     "        <DT><A HREF=\"https://p.example/\">P</A>\n"
     "    </DL><p>\n"
     "    <DT><A HREF=\"https://w.example/\">W</A>\n"
     "</DL><p>\n"
     "<DT><H3>Reading</H3>\n<DL><p>\n    <DT><A HREF=\"https://r.example/\">R</A>\n    <DD>later\n</DL><p>\n"
     "<DT><H3>News</H3>\n<DL><p>\n    <DT><A HREF=\"https://n.example/\">N</A>\n</DL><p>\n"
     "<DT><H3>Tools</H3>\n<DL><p>\n</DL><p>\n"
     "<DT><A HREF=\"https://loose.example/\">Loose</A>\n"
     "</HTML>\n",
     "F(Favorites bar){ B(Bar|https://bar.example/|~) } "
     "F(Work){ F(Projects){ B(P|https://p.example/|~) } B(W|https://w.example/|~) } "
     "F(Reading){ B(R|https://r.example/|later) } F(News){ B(N|https://n.example/|~) } F(Tools){ } "
     "B(Loose|https://loose.example/|~)"},
    {"a heading without <DT> is a folder when its list follows",
     "<DL><p>\n<H3>Sub</H3>\n<DD>about Sub\n<DL><p>\n<DT><A HREF=\"http://s.example/\">S</A>\n</DL><p>\n"
     "<H4>Only a heading</H4>\n<DT><A HREF=\"http://t.example/\">T</A>\n"
     "<H4>Words between</H4> and text\n<DL><p><DT><A HREF=\"http://u.example/\">U</A></DL><p>\n</DL><p>\n",
     "F(Sub){ B(S|http://s.example/|~) } B(T|http://t.example/|~) B(U|http://u.example/|~)"},
    {"blanks inside names and indents inside notes stay",
     "<DL><p>\n<DT><H3>Two  blanks</H3>\n<DL><p>\n"
     "<DT><A HREF=\"http://n.example/\">  A\ttab &amp;&nbsp; two  blanks  </A>\n"
     "<DD>Steps:\n  - one\n    - one a   \n\n  - two\n"
     "</DL><p>\n</DL><p>\n",
     "F(Two  blanks){ B(A\ttab &\xC2\xA0 two  blanks|http://n.example/|Steps:\n  - one\n    - one a\n\n  - two) }"},
    {"blanks around an address, blank lines around a note",
     "<DL><p>\n<DT><A HREF=\" \thttp://x.example/a b \">X</A>\n<DD>\n\n   \nfirst line\nsecond\n\n\n"
     "<DT><A HREF=\"\nhttp://y.example/\n\">Y</A>\n<DD>  \n  indented\n</DL><p>\n",
     "B(X|http://x.example/a b|first line\nsecond) B(Y|http://y.example/|  indented)"},
    {"an unterminated quote stops at its tag",
     "<DL><p>\n<DT><A HREF=\"http://broken.example/>Broken</A>\n<DT><A HREF=\"http://ok.example/\">OK</A>\n</DL>",
     "B(Broken|http://broken.example/|~) B(OK|http://ok.example/|~)"},
};

} // namespace

TEST(NetscapeParser, ReadsTheFilesOfEveryBrowserStyleIntoTheirTree) {
    for (const Snippet& s : kSnippets) EXPECT_EQ(TreeOf(s.text), QString::fromUtf8(s.tree)) << s.style;
}

// A file read in pieces (down to a few bytes, so every token is cut
// somewhere) gives the same tree and total as its whole text.
TEST(NetscapeParser, AFileReadInPiecesGivesTheTreeOfItsWholeText) {
    for (const Snippet& s : kSnippets) {
        for (qint64 chunk : {16, 17, 29, 4096}) {
            QByteArray bytes(s.text);
            QBuffer buffer(&bytes);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            RecordingSink sink;
            EXPECT_TRUE(CNetscapeParser::ParseDevice(buffer, sink, chunk));
            EXPECT_EQ(sink.tree(), QString::fromUtf8(s.tree)) << s.style << " in pieces of " << chunk;
            EXPECT_EQ(sink.total, CNetscapeParser::CountItems(QString::fromUtf8(s.text))) << s.style;
            EXPECT_EQ(sink.depth, 0) << s.style;
        }
    }
}

TEST(NetscapeParser, AFileIsReadInItsOwnEncoding) {
    const QByteArray link = "<DL><p><DT><A HREF=\"http://e.example/\">";
    const struct {
        QByteArray bytes;
        const char* tree;
    } cases[] = {
        {link + "Gr\xC3\xBC\xC3\x9F" "e</A>\r\n<DD>one\r\ntwo\r\n</DL>", "B(Gr\xC3\xBC\xC3\x9F" "e|http://e.example/|one\ntwo)"},
        // Not UTF-8 and no charset: Windows-1252, for that text only; a
        // stray byte later on leaves the UTF-8 before it as it is.
        {link + "caf\xE9 \x93q\x94</A></DL>", "B(caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D|http://e.example/|~)"},
        {link + "\xC3\xA9</A>" + QByteArray(100, ' ') + link + "\xE9</A></DL>",
         "B(\xC3\xA9|http://e.example/|~) B(\xC3\xA9|http://e.example/|~)"},
        {"<META CONTENT=\"text/html; charset=windows-1252\">" + link + "\xC3\xA9</A></DL>",
         "B(\xC3\x83\xC2\xA9|http://e.example/|~)"},
        {"\xEF\xBB\xBF" + link + "\xE2\x82\xAC</A></DL>", "B(\xE2\x82\xAC|http://e.example/|~)"},
        // A U+FEFF that starts a name is a character of it, not a mark.
        {"\xEF\xBB\xBF" + link + "\xEF\xBB\xBF" "x</A></DL>", "B(\xEF\xBB\xBF" "x|http://e.example/|~)"},
        {link + "\xEF\xBB\xBF" "x</A></DL>", "B(\xEF\xBB\xBF" "x|http://e.example/|~)"},
        {QByteArray("\xFF\xFE") +
             QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(QStringLiteral("<DL><DT><A HREF=x>\u20AC</A>"))),
         "B(\xE2\x82\xAC|x|~)"},
    };
    for (const auto& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        RecordingSink sink;
        EXPECT_TRUE(CNetscapeParser::ParseDevice(buffer, sink, 16));
        EXPECT_EQ(sink.tree(), QString::fromUtf8(c.tree)) << c.bytes.toHex().constData();
    }
}

TEST(NetscapeParser, StepsPastLinksItCannotReadAndGoesOn) {
    RecordingSink sink;
    CNetscapeParser::Parse(QStringLiteral("<DL><p>\n"
                                          "<DT><A>no address</A>\n"
                                          "<DT><A HREF=\"\">empty address</A>\n"
                                          "<DT><A HREF=\"http://after.example/\">after</A>\n"
                                          "<DT><A NAME=\"x\" HREF=\"http://named.example/\">named</A>\n"
                                          "</DL><p>\n"),
                           sink);
    EXPECT_EQ(sink.tree(), "B(after|http://after.example/|~) B(named|http://named.example/|~)");
    EXPECT_EQ(sink.errors.size(), 2);
}

// A file cut inside a tag: the tag is left out, once reported, and what
// came before it stands, read whole or in pieces.
TEST(NetscapeParser, ATagTheFileEndsInsideIsLeftOutAndReported) {
    const QByteArray before = "<DL><p>\n<DT><H3>F</H3>\n<DL><p>\n<DT><A HREF=\"http://ok.example/\">OK</A>\n";
    const struct {
        const char* cut;
        const char* tree;
    } cases[] = {
        {"<DT><A HREF=\"http://", "F(F){ B(OK|http://ok.example/|~) }"},
        {"<DT><A HREF=\"http://x.example/\" ADD_DATE=\"1", "F(F){ B(OK|http://ok.example/|~) }"},
        {"<DT><A HREF=http://x.example/", "F(F){ B(OK|http://ok.example/|~) }"},
        {"<DT><H3 FOLDED", "F(F){ B(OK|http://ok.example/|~) }"},
        {"<DT", "F(F){ B(OK|http://ok.example/|~) }"},
        {"<DD>a note</DD", "F(F){ B(OK|http://ok.example/|a note) }"},
        {"<DT><A HREF=\"http://x.example/\">X</A", "F(F){ B(OK|http://ok.example/|~) B(X|http://x.example/|~) }"},
    };
    for (const auto& c : cases) {
        const QByteArray text = before + c.cut;
        RecordingSink whole;
        CNetscapeParser::Parse(QString::fromUtf8(text), whole);
        EXPECT_EQ(whole.tree(), QString::fromUtf8(c.tree)) << c.cut;
        ASSERT_EQ(whole.errors.size(), 1) << c.cut;
        const QString cutTag = QString::fromUtf8(c.cut).mid(QString::fromUtf8(c.cut).lastIndexOf('<'));
        EXPECT_TRUE(whole.errors.front().endsWith(cutTag)) << whole.errors.front().toStdString();
        for (qint64 chunk : {16, 4096}) {
            QByteArray bytes = text;
            QBuffer buffer(&bytes);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            RecordingSink pieces;
            EXPECT_TRUE(CNetscapeParser::ParseDevice(buffer, pieces, chunk));
            EXPECT_EQ(pieces.tree(), whole.tree()) << c.cut << " in pieces of " << chunk;
            EXPECT_EQ(pieces.errors, whole.errors) << c.cut;
        }
    }
}

TEST(NetscapeParser, StopsWhenTheSinkSaysSoAndStillClosesItsFolders) {
    RecordingSink sink;
    sink.stopAfter = 2;
    CNetscapeParser::Parse(QStringLiteral("<DL><p><DT><H3>A</H3><DL><p><DT><A HREF=\"http://1/\">1</A>"
                                          "<DT><A HREF=\"http://2/\">2</A><DT><A HREF=\"http://3/\">3</A>"
                                          "</DL><p></DL><p>"),
                           sink);
    EXPECT_EQ(sink.tree(), "F(A){ B(1|http://1/|~) }");
}

TEST(NetscapeParser, CountsItsItemsWhateverTheirCaseAndAttributes) {
    EXPECT_EQ(CNetscapeParser::CountItems(QString::fromUtf8(kSnippets[1].text)), 5u);
    // Headings without FOLDER and links whose HREF is not first still count.
    EXPECT_EQ(CNetscapeParser::CountItems(QStringLiteral("<dl><dt><h3>a</h3><dl><dt><a x=1 href=y>b</a></dl>"
                                                         "<DTX><DT>")),
              3u);
}

TEST(HtmlText, DecodesEntitiesAndEscapesWhatItWrites) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a &amp; b", "a & b"}, {"&#39;q&#x27;", "'q'"}, {"&lt;b&gt; &quot;", "<b> \""},
        {"caf&eacute; &Eacute;", "caf\xC3\xA9 \xC3\x89"}, {"&nbsp;", "\xC2\xA0"}, {"&#8364; &#x20AC; &#128;", "\xE2\x82\xAC \xE2\x82\xAC \xE2\x82\xAC"},
        {"?a=1&b=2", "?a=1&b=2"}, {"&unknown; &#0; &#xD800; &", "&unknown; &#0; &#xD800; &"},
        {"&AMP;", "&"},
        // Edges of the entity syntax, as they have always decoded.
        {"&amp;", "&"}, {"&#38;", "&"}, {"&#x26;", "&"}, {"&#X41;&#0065;", "AA"}, {"&unknown;", "&unknown;"},
        {"a&", "a&"}, {"&", "&"}, {"&&amp;", "&&"}, {"&amp;amp;", "&amp;"}, {"&;", "&;"}, {"&#;&#x;", "&#;&#x;"},
        {"&amp", "&amp"}, {"& amp;", "& amp;"}, {"&a&amp;", "&a&"}, {"&EACUTE;", "\xC3\xA9"},
        {"&#150; &#129;", "\xE2\x80\x93 \xC2\x81"}, {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        {"&#1114112;", "&#1114112;"},
        // The longest entity body is 11 characters.
        {"&#x000000041;", "A"}, {"&#x0000000041;", "&#x0000000041;"}, {"&&&&&&&&&&&&&amp;", "&&&&&&&&&&&&&"},
        {"&#65&#66;", "&#65B"}, {"&nbsp&nbsp;", "&nbsp\xC2\xA0"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlDecodeEntities(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(HtmlEscape(QStringLiteral("a & <b> \"c\" 'd'")), "a &amp; &lt;b&gt; &quot;c&quot; 'd'");
    const QString tricky = QStringLiteral("&amp; < \" &#39; \u00e9");
    EXPECT_EQ(HtmlDecodeEntities(HtmlEscape(tricky)), tricky);
}

// Long runs of ampersands with no semicolon, or with one far away, decode
// in one pass and stay as written.
TEST(HtmlText, LongRunsOfAmpersandsStayAsWritten) {
    const QString run(200000, QLatin1Char('&'));
    EXPECT_EQ(HtmlDecodeEntities(run), run);
    EXPECT_EQ(HtmlDecodeEntities(run + QStringLiteral(";&amp;")), run + QStringLiteral(";&"));
    const QString spaced = QStringLiteral("& x").repeated(100000);
    EXPECT_EQ(HtmlDecodeEntities(spaced), spaced);
}

TEST(HtmlText, ImportBytesFollowTheMarkTheMetaCharsetOrValidUtf8) {
    const struct {
        QByteArray bytes;
        bool meta;
        const char* text;
        const char* charset;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F" "e", true, "Gr\xC3\xBC\xC3\x9F" "e", "utf-8"},
        {"Gr\xFC\xDF" "e \x93q\x94", true, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x9Cq\xE2\x80\x9D", "windows-1252"},
        {"<META CONTENT=\"text/html; charset=windows-1252\">\xE9", true, "<META CONTENT=\"text/html; charset=windows-1252\">\xC3\xA9", "windows-1252"},
        // Valid UTF-8 bytes read as the declared Windows-1252.
        {"<meta charset=\"iso-8859-1\">\xC3\xA9", true, "<meta charset=\"iso-8859-1\">\xC3\x83\xC2\xA9", "windows-1252"},
        {"<meta charset=\"iso-8859-1\">\xC3\xA9", false, "<meta charset=\"iso-8859-1\">\xC3\xA9", "utf-8"},
        {"\xEF\xBB\xBFx\r\ny\rz", true, "x\ny\nz", "utf-8"},
        {QByteArray("\xFF\xFEh\0i\0", 6), true, "hi", "utf-16"},
    };
    for (const auto& c : cases) {
        QString charset;
        EXPECT_EQ(DecodeImportBytes(c.bytes, c.meta, &charset), QString::fromUtf8(c.text)) << c.bytes.constData();
        EXPECT_EQ(charset, QString::fromLatin1(c.charset)) << c.bytes.constData();
    }
}

namespace {
// Records, and rewrites the file it reads when the parser reaches a point:
// at its first pause (while the file is counted) or when it sets the total
// (as the second reading begins).
class RewritingSink : public RecordingSink {
public:
    enum When { Never, WhileCounting, WhileParsing };
    RewritingSink(const QString& path, When when, QByteArray with) : m_path(path), m_when(when), m_with(std::move(with)) {}
    bool Breathe() override {
        if (m_when == WhileCounting) rewrite();
        return RecordingSink::Breathe();
    }
    void SetTotal(unsigned long t) override {
        RecordingSink::SetTotal(t);
        if (m_when == WhileParsing) rewrite();
    }

private:
    void rewrite() {
        m_when = Never;
        QFile f(m_path);
        // In place, as a browser does: the same file, truncated and written anew.
        if (f.open(QIODevice::ReadWrite)) {
            f.resize(0);
            f.write(m_with);
        }
    }
    QString m_path;
    When m_when;
    QByteArray m_with;
};
} // namespace

TEST(NetscapeParser, AFileCutOffOrRewrittenAsItIsReadSaysSoOnce) {
    const QByteArray whole = "<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n<DT><A HREF=\"http://value/\">Value</A>\n"
                             "<DT><A HREF=\"http://b/\">B</A>\n</DL><p>\n";
    const struct {
        const char* what;
        QByteArray bytes;
        RewritingSink::When when;
        QByteArray rewrite;
        const char* tree;
        const char* told;   // the one error; null: none
    } cases[] = {
        {"whole", whole, RewritingSink::Never, {}, "B(A|http://a/|~) B(Value|http://value/|~) B(B|http://b/|~)", nullptr},
        {"cut inside a link's text", whole.left(whole.indexOf("Value<") + 2), RewritingSink::Never, {},
         "B(A|http://a/|~) B(Va|http://value/|~)", "ends inside the name of a link, \"Va\""},
        {"cut after a link", whole.left(whole.indexOf("<DT><A HREF=\"http://b")), RewritingSink::Never, {},
         "B(A|http://a/|~) B(Value|http://value/|~)", "ends before its bookmark lists are closed"},
        {"emptied while counted", whole, RewritingSink::WhileCounting, "", "", "changed while it was read"},
        {"emptied while parsed", whole, RewritingSink::WhileParsing, "", "", "changed while it was read"},
        // The same size, other bytes: its time tells.
        {"rewritten while parsed", whole, RewritingSink::WhileParsing, QByteArray(whole).replace("Value", "Other"),
         nullptr, "changed while it was read"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("bookmarks.html"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
            f.close();
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        RewritingSink sink(path, c.when, c.rewrite);
        EXPECT_TRUE(CNetscapeParser::ParseDevice(in, sink, 16));
        EXPECT_EQ(sink.depth, 0);
        if (c.tree) { EXPECT_EQ(sink.tree(), QString::fromUtf8(c.tree)); }
        if (!c.told) {
            EXPECT_TRUE(sink.errors.isEmpty()) << sink.errors.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(sink.errors.size(), 1) << sink.errors.join('\n').toStdString();
        EXPECT_TRUE(sink.errors.front().contains(QString::fromUtf8(c.told))) << sink.errors.front().toStdString();
    }
}
