// Every parser fed deterministic mutations of its fixtures must finish,
// never crash, and keep its folders balanced.
#include "RecordingSink.h"

#include "impexp/CNetscapeParser.h"
#include "impexp/HtmlText.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using tavlex_test::RecordingSink;

namespace {

// Cuts, copies, inserts markup pieces and flips characters at random places.
class Mutator {
public:
    Mutator(unsigned seed, QStringList pieces) : m_rng(seed), m_pieces(std::move(pieces)) {}

    QString Mutate(QString text) {
        const int steps = 1 + int(m_rng() % 6);
        for (int i = 0; i < steps; ++i) {
            const int n = int(text.size());
            const int at = n ? int(m_rng() % uint(n)) : 0;
            const int len = 1 + int(m_rng() % 40);
            switch (m_rng() % 6) {
            case 0: text.remove(at, len); break;
            case 1: text.insert(at, text.mid(int(m_rng() % uint(n + 1)), len)); break;
            case 2: text.insert(at, m_pieces.at(int(m_rng() % uint(m_pieces.size())))); break;
            case 3:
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
    Mutator mutator(20261216u, pieces);
    for (int i = 0; i < rounds; ++i) {
        const QString input = mutator.Mutate(fixtures.at(i % fixtures.size()));
        RecordingSink sink;
        parse(input, sink);
        ASSERT_EQ(sink.depth, 0) << "folders left open for input " << i << ":\n" << input.toStdString();
    }
}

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
             const QString charset = MetaCharset(bytes);
             if (!charset.isEmpty() && charset != QLatin1String("utf-8")) return;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::ReadOnly);
             RecordingSink pieces;
             CNetscapeParser::ParseDevice(buffer, pieces, 16);
             EXPECT_EQ(pieces.tree(), sink.tree()) << text.toStdString();
         },
         4000);
}
