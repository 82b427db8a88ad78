// Every parser fed deterministic mutations of its fixtures must finish,
// never crash, and keep its folders balanced.
#include "RecordingSink.h"

#include "impexp/CCsvText.h"
#include "impexp/CHtmlLinkParser.h"
#include "impexp/CMosaicParser.h"
#include "impexp/CNetscapeParser.h"
#include "impexp/COperaParser.h"
#include "impexp/HtmlText.h"
#include "impexp/InternetShortcut.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using tavlex_test::RecordingSink;

namespace {

// Cuts, copies, inserts markup pieces and flips characters at random places.
class Mutator {
public:
    // The same seed always gives the same edits; pieces are fragments that the format's parser
    // reacts to.
    Mutator(unsigned seed, QStringList pieces) : m_rng(seed), m_pieces(std::move(pieces)) {}

    // Applies one to six edits. Each edit picks a position in [0, n), or 0 on empty text, a length
    // of 1 to 40 and one of six actions: remove, copy a slice of the text to the position, insert
    // a piece, set one character to an ASCII code from 0 to 127 (controls included), cut the tail,
    // or set one character to something from U+0080 to U+077F.
    QString Mutate(QString text) {
        const int steps = 1 + int(m_rng() % 6);
        for (int i = 0; i < steps; ++i) {
            // Read again on each step because the earlier edits change the length.
            const int n = int(text.size());
            const int at = n ? int(m_rng() % uint(n)) : 0;
            const int len = 1 + int(m_rng() % 40);
            switch (m_rng() % 6) {
            case 0: text.remove(at, len); break;
            // The slice's start is drawn from [0, n], so on empty text it is 0 and the copy is
            // empty, and a start of n copies nothing.
            case 1: text.insert(at, text.mid(int(m_rng() % uint(n + 1)), len)); break;
            case 2: text.insert(at, m_pieces.at(int(m_rng() % uint(m_pieces.size())))); break;
            case 3:
                // Skipped on empty text, where index 0 does not exist.
                if (n) text[at] = QChar(char16_t(m_rng() % 128));
                break;
            case 4: text.truncate(at); break;
            case 5:
                if (n) text[at] = QChar(char16_t(0x80 + m_rng() % 0x700));
                break;
            }
        }
        return text;
    }

private:
    std::mt19937 m_rng;
    QStringList m_pieces;
};

void Fuzz(const QStringList& fixtures, const QStringList& pieces,
          const std::function<void(const QString&, RecordingSink&)>& parse, int rounds) {
    // A fixed seed makes each round's input the same on every run, so a failure printed with its
    // round number can be repeated.
    Mutator mutator(20261216u, pieces);
    for (int i = 0; i < rounds; ++i) {
        // With several fixtures, the rounds cycle through them by i modulo their count.
        const QString input = mutator.Mutate(fixtures.at(i % fixtures.size()));
        RecordingSink sink;
        parse(input, sink);
        // The sink's depth must be back at zero: every folder the parser opened was closed, even
        // when an edit cut the text inside a folder.
        ASSERT_EQ(sink.depth, 0) << "folders left open for input " << i << ":\n" << input.toStdString();
    }
}

// Covers entities in names and addresses, a DD note, a single-quoted attribute and a name broken
// over lines, lowercase tags, HR, a javascript address and a link inside a comment.
const char kNetscapeFixture[] =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
    "    <DT><H3 ADD_DATE=\"1\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bar &amp; more</H3>\n"
    "    <DL><p>\n"
    "        <DT><A HREF=\"https://a.example/?x=1&amp;y=2\" ADD_DATE=\"1\" ICON=\"data:x\">A &#39;1&#39;</A>\n"
    "        <DD>note of A\n"
    "        <DT><H3 FOLDER>Sub</H3>\n"
    "        <DL><p>\n"
    "            <DT><a href='http://b.example/'\n last_visit=0>B\n name</a>\n"
    "        </DL><p>\n"
    "        <HR>\n"
    "    </DL><p>\n"
    "    <DT><A HREF=\"javascript:alert(1)\">JS</A>\n"
    "<!-- comment <DT><A HREF=\"http://hidden/\">hidden</A> -->\n"
    "</DL><p>\n";

} // namespace

TEST(ParserFuzz, NetscapeParserSurvivesMutationsOfItsFixtures) {
    const QStringList pieces{"<DL><p>", "</DL><p>", "<DT>", "<H3 FOLDER>", "</H3>", "<A HREF=\"", "\"", "'", ">",
                             "<", "</A>", "<DD>", "&", "&#x", "&#", ";", "<!--", "-->", "<HR>", "\n", "<dl>", "</dl>"};
    Fuzz({QString::fromUtf8(kNetscapeFixture)}, pieces,
         [](const QString& text, RecordingSink& sink) {
             CNetscapeParser::Parse(text, sink);
             // Read in small pieces, the same bytes give the same tree.
             QByteArray bytes = text.toUtf8();
             // The piecewise read decodes the bytes by their META charset. The bytes here are
             // always UTF-8, so when an edit leaves another charset there, the two reads would
             // differ for that reason alone, and the comparison is skipped.
             const QString charset = MetaCharset(bytes);
             if (!charset.isEmpty() && charset != QLatin1String("utf-8")) return;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::ReadOnly);
             RecordingSink pieces;
             // The 16 makes the read go in small pieces, so tags, entities and multi-byte
             // characters are split between reads and must still give the same tree.
             CNetscapeParser::ParseDevice(buffer, pieces, 16);
             EXPECT_EQ(pieces.tree(), sink.tree()) << text.toStdString();
         },
         4000);
}

TEST(ParserFuzz, OperaParserSurvivesMutationsOfItsFixtures) {
    const char fixture[] =
        "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n#FOLDER\n\tID=1\n\tNAME=F\n\n"
        "#URL\n\tNAME=a\n\tURL=http://a/\n\n#FOLDER\n\tNAME=G\n-\n#SEPERATOR\n-\n#URL\n\tURL=http://b/\n";
    // Bare "#" and "=" pieces make keys and records that are only half there.
    Fuzz({QString::fromUtf8(fixture)}, {"#FOLDER\n", "#URL\n", "-\n", "NAME=", "URL=", "\n", "=", "#"},
         [](const QString& text, RecordingSink& sink) { COperaParser::Parse(text, sink); }, 3000);
}

TEST(ParserFuzz, MosaicParserSurvivesMutationsOfItsFixtures) {
    const char fixture[] =
        "[User Menu0]\nMenu_Name=Top\nMenu_Type=TOPLEVEL\nItem0=a,http://a/,d\nItem1=MENU,UserMenu1\n"
        "[User Menu1]\nMenu_Name=Sub\nItem0=MENU,UserMenu0\nItem1=MENU,UserMenu1\nItem2=b,http://b/\n";
    Fuzz({QString::fromUtf8(fixture)},
         {"[User Menu", "]\n", "MENU,UserMenu", "Menu_Type=X\n", ",", "=", "\n", "Item9=", "[", "\""},
         [](const QString& text, RecordingSink& sink) {
             // The text is first split into sections. The fixture's menus name themselves and each
             // other (UserMenu0 from UserMenu1, and UserMenu1 in itself), so such loops must end
             // with the folders closed.
             CMosaicParser::Parse(CIniProfile::ParseSections(text), sink);
         },
         3000);
}

TEST(ParserFuzz, ShortcutAndCsvAndLinkReadersSurviveMutations) {
    // One mutator feeds all three readers, so each reader's input depends on what was drawn for
    // the ones before it.
    Mutator mutator(7u, {"[InternetShortcut]", "URL=", "\n", "\"", ",", ", ", "<a href=\"", "</a>", ">", "<", "&",
                         "&#", ";", "<img alt=\""});
    const QString url = QStringLiteral("[InternetShortcut]\r\nURL=http://a/\r\nIconIndex=1\r\n");
    const QString csv = QString::fromLatin1(CCsvText::kTitleLine) + "\na, \"b, c\", 3\n\"x\"\"y\", z\n";
    const QString html = QStringLiteral("<p><a href=\"http://a/?x=1&amp;y\"><img src=x alt=\"A\"></a>"
                                        "<A HREF=\"mailto:m\">m</A><a  href=\"https://b/\"><font>B</font></a>");
    for (int i = 0; i < 3000; ++i) {
        const QString u = mutator.Mutate(url);
        // The result is thrown away: the call only has to return.
        InternetShortcutAddress(CIniProfile::ParseSections(u));
        const QList<QStringList> records = CCsvText::ParseRecords(mutator.Mutate(csv));
        // Every record the CSV reader gives back has at least one field, whatever the edits did.
        for (const QStringList& r : records) ASSERT_FALSE(r.isEmpty());
        RecordingSink sink;
        CHtmlLinkParser::Parse(mutator.Mutate(html), sink);
        // Every reported part holds a "|http" join, so the mailto link never shows up as a
        // bookmark.
        for (const QString& part : sink.parts) ASSERT_TRUE(part.contains("|http"));
    }
}

TEST(ParserFuzz, WrittenValuesReadBackAsTheyWere) {
    // Values of the characters that need escaping in one format or another.
    const QString alphabet = QString::fromUtf8("a Z,\"\t=;[]&<>'.\u00e9\u65e5") + QChar(0x2028);
    std::mt19937 rng(4180u);
    // Values of 0 to 7 characters; with lineBreaks, three more picks add LF, CR LF or CR.
    auto value = [&](bool lineBreaks) {
        QString v;
        const int n = int(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const uint pick = rng() % uint(alphabet.size() + (lineBreaks ? 3 : 0));
            v += pick < uint(alphabet.size()) ? QString(alphabet.at(pick)) : QStringList{"\n", "\r\n", "\r"}.at(pick - alphabet.size());
        }
        return v;
    };
    for (int round = 0; round < 3000; ++round) {
        QStringList values;
        const int n = 1 + int(rng() % 4);
        for (int i = 0; i < n; ++i) values << value(true);
        // One line of joined fields must parse back to exactly one record equal to the values, so
        // line breaks, quotes and commas inside a value must stay inside its field.
        const QString text = QString::fromLatin1(CCsvText::kTitleLine) + "\r\n" + CCsvText::JoinFields(values) + "\r\n";
        const QList<QStringList> records = CCsvText::ParseRecords(text);
        ASSERT_EQ(records.size(), 1) << text.toStdString();
        ASSERT_EQ(records.front(), values) << text.toStdString();

        const QString name = value(false), address = value(false);
        // Names and addresses carry no line breaks, since an INI line would end there. Whatever
        // ItemName does to a comma or quote in the name, the parser must undo; the trailing field
        // stands where a date goes.
        const QString item = CMosaicParser::ItemName(name) + "," + address + ",26-Dec-350 14:40:40";
        RecordingSink sink;
        CMosaicParser::Parse(CIniProfile::ParseSections("[M]\nMenu_Type=T\nMenu_Name=m\nItem0=" + item + "\n"), sink);
        // An item with both name and address empty adds no bookmark, leaving the menu folder
        // empty.
        const QString expected = name.isEmpty() && address.isEmpty() ? "F(m){ }" : "F(m){ B(" + name + "|" + address + "|~) }";
        ASSERT_EQ(sink.tree(), expected) << item.toStdString();
    }
}

// Names, addresses and notes written the way the Netscape export writes them
// (escaped, CR LF line ends, indented) read back as they were, from the text
// and from its UTF-8 bytes in small pieces.
TEST(ParserFuzz, EscapedNetscapeValuesReadBackAsTheyWere) {
    QStringList alphabet;
    for (QChar c : QString::fromUtf8("a Z<>&\"';=/?#%\t.\u00e9\u00a0\u65e5")) alphabet << QString(c);
    // An emoji (two UTF-16 units, four UTF-8 bytes) can be split by the 16-byte reads. Ready-made
    // entities must survive being escaped again as text, and double blanks must be kept.
    alphabet << QString::fromUtf8("\U0001F600") << "&amp;" << "&#38;" << "&lt;" << "  ";
    std::mt19937 rng(6102u);
    // A value as stored; ends without blanks, as the reader gives a name or address back.
    auto value = [&](bool lineBreaks) {
        QString v;
        const int n = 1 + int(rng() % 12);
        for (int i = 0; i < n; ++i) {
            const uint pick = rng() % uint(alphabet.size() + (lineBreaks ? 2 : 0));
            v += pick < uint(alphabet.size()) ? alphabet.at(int(pick)) : QStringLiteral("\n  ");
        }
        // Trimmed because the reader gives names and addresses back without blanks at their ends.
        return v.trimmed();
    };
    auto note = [&] {
        // Lines keep their indent; blanks at a line's end and blank lines at the ends are not kept.
        QStringList lines = value(true).split('\n');
        for (QString& l : lines) {
            while (!l.isEmpty() && l.back().isSpace()) l.chop(1);
        }
        while (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines.join('\n');
    };
    // Line breaks are written as CR LF, as the export writes them.
    auto escaped = [](const QString& v) { return HtmlEscape(v).replace(QLatin1Char('\n'), QStringLiteral("\r\n")); };
    for (int round = 0; round < 2000; ++round) {
        const QString folder = value(false), name = value(false), address = value(false), notes = note();
        // Rounds with an empty address are skipped, since the expected tree always holds two
        // bookmarks.
        if (address.isEmpty()) continue;
        const QString text =
            QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
                           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
                           "<H1>Bookmarks By Tavlex</H1>\r\n<DL><p>\r\n") +
            "<DT><H3 FOLDER  ADD_DATE=\"0\">" + escaped(folder) + "</H3>\r\n\t<DL><p>\r\n" +
            "\t\t<DT><A HREF=\"" + escaped(address) + "\" ADD_DATE=\"0\">" + escaped(name) + "</A>\r\n" +
            (notes.isEmpty() ? QString() : "\t\t\t<DD>" + escaped(notes) + "\r\n") +
            "\t\t<DT><A HREF=\"" + escaped(address) + "\">" + escaped(name) + "</A>\r\n" +
            (notes.isEmpty() ? QString() : "\t\t\t<DD>" + escaped(notes) + "\r\n") + "\t</DL><p>\r\n</DL><p>\r\n";
        const QString one = "B(" + name + "|" + address + "|" + (notes.isEmpty() ? QStringLiteral("~") : notes) + ")";
        // The same bookmark is written twice, once with ADD_DATE and once without, and both copies
        // must read the same.
        const QString expected = "F(" + folder + "){ " + one + " " + one + " }";
        RecordingSink sink;
        CNetscapeParser::Parse(text, sink);
        ASSERT_EQ(sink.tree(), expected) << text.toStdString();
        // A file written this way must read with no errors reported.
        ASSERT_TRUE(sink.errors.isEmpty()) << text.toStdString();
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        RecordingSink pieces;
        ASSERT_TRUE(CNetscapeParser::ParseDevice(buffer, pieces, 16));
        ASSERT_EQ(pieces.tree(), expected) << text.toStdString();
    }
}
