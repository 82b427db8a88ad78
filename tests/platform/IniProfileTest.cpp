/*
 * Tests CIniProfile, a reader and writer of INI-style profile files such as .url shortcuts,
 * against the rules its reads follow and the exact bytes its writes leave. Each test writes raw
 * bytes to a temporary file with WriteBytes, opens a CIniProfile on that path, and checks
 * GetString, the section listings and, after a write, the file's bytes through ReadBytes. Lookups
 * ignore the case of section and key names. The writes shown keep the file's encoding and byte
 * order mark and the bytes of lines they do not change, and end lines with CR LF. The cases cover
 * empty and quoted values, duplicates, comments, every line end, and Windows-1252, UTF-8 and
 * UTF-16 files.
 */
#include "platform/CIniProfile.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// QFile opened without the Text flag writes the bytes exactly as given, so each test controls
// every byte the profile reads.
QString WriteBytes(const QByteArray& bytes, const QString& name = "t.ini") {
    const QString path = tavlex_test::MakeTempSubdir("ini") + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(CIniProfile, ReadsWithTheProfileRules) {
    // Line ends here are mixed on purpose (LF and CR LF), and "first" appears twice in different
    // case.
    const QString path = WriteBytes(
        "; comment\n"
        "[First]\r\n"
        "  Key = spaced value  \n"
        "Empty=\n"
        "Quoted=\"q v\"\n"
        "NoText=\"\"\n"
        "bare line\n"
        "dup=one\n"
        "  ; a comment inside, with a comma, and = sign\n"
        "DUP=two\n"
        "Single='s v'\n"
        "[ second ]\n"
        "a=1\n"
        "[first]\n"
        "late=x\n");
    CIniProfile ini(path);
    // want is nullopt where GetString gives no value. A missing key falls back to the default with
    // its spaces trimmed, and an empty default also yields nullopt.
    const struct { const char* section; const char* key; const char* def; std::optional<QString> want; } cases[] = {
        {"first", "KEY", "", QString("spaced value")},
        {"FIRST", "key", "d", QString("spaced value")},
        {"First", "Empty", "d", std::nullopt},          // empty value: none, even with a default
        {"First", "Quoted", "", QString("q v")},
        {"First", "Single", "", QString("s v")},       // single quotes go as double ones do
        {"First", "NoText", "d", std::nullopt},         // "" is an empty value
        {"First", "dup", "", QString("one")},           // first of two
        {"First", "late", "", std::nullopt},            // only the first section counts
        {"Second", "A", "", QString("1")},
        {"First", "missing", "  def  ", QString("def")},
        {"First", "missing", "", std::nullopt},
        {"Nowhere", "a", "x", QString("x")},
        {"First", "bare line", "x", std::nullopt},
        {"First", "; a comment inside, with a comma, and ", "x", QString("x")},   // a comment is no entry
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;

    // names starts with "kept" to show that GetSectionNames appends rather than clearing. Names
    // keep their written case, "[ second ]" is trimmed to "second", and the repeated "first" is
    // listed again.
    QStringList names{"kept"};
    EXPECT_TRUE(ini.GetSectionNames(names));
    EXPECT_EQ(names, (QStringList{"kept", "First", "second", "first"}));
    QList<IniKeyValue> entries;
    // The 8 entries of the first section in file order: Key, Empty, Quoted, NoText, the bare line,
    // dup, DUP, Single; the comment line is not among them.
    EXPECT_TRUE(ini.GetSection("first", entries));
    ASSERT_EQ(entries.size(), 8);
    EXPECT_EQ(entries[0].key, "Key");
    EXPECT_EQ(entries[0].value, "spaced value");
    EXPECT_EQ(entries[1].key, "Empty");
    EXPECT_EQ(entries[3].key, "NoText");
    // Quotes around an empty value are stripped, leaving an empty value rather than two quote
    // characters.
    EXPECT_EQ(entries[3].value, "");
    EXPECT_EQ(entries[4].key, "");
    EXPECT_EQ(entries[4].value, "bare line");
    EXPECT_EQ(entries[6].key, "DUP");
    EXPECT_EQ(entries[7].value, "s v");
    EXPECT_EQ(ini.CountKeys(), 8 + 1 + 8);   // the duplicate section name reads the first section again
}

TEST(CIniProfile, EmptyOrMissingFileHasNoSections) {
    QStringList names;
    // Both an empty file and a missing one report no sections; an empty file name is refused by
    // SetFileName.
    EXPECT_FALSE(CIniProfile(WriteBytes("")).GetSectionNames(names));
    EXPECT_FALSE(CIniProfile(tavlex_test::MakeTempSubdir("ini") + "/none.ini").GetSectionNames(names));
    EXPECT_EQ(CIniProfile(WriteBytes("")).CountKeys(), 0);
    EXPECT_FALSE(CIniProfile().SetFileName(QString()));
}

TEST(CIniProfile, UrlFileRoundTripKeepsEveryByte) {
    const QByteArray original =
        "[DEFAULT]\r\n"
        "BASEURL=http://example.com/\r\n"
        "[InternetShortcut]\r\n"
        "URL=http://example.com/\r\n"
        "IconIndex=0\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n";
    const QString path = WriteBytes(original, "Example.url");
    CIniProfile ini(path);
    ASSERT_EQ(ini.GetString("InternetShortcut", "url"), QString("http://example.com/"));
    // The section and key are given in another case, and writing the value already there leaves
    // every byte as it was, the blank line and the DEFAULT section included.
    ASSERT_TRUE(ini.WriteString("internetshortcut", "URL", "http://example.com/"));
    EXPECT_EQ(ReadBytes(path), original);

    ASSERT_TRUE(ini.WriteString("InternetShortcut", "URL", "http://b.example/"));
    ASSERT_TRUE(ini.WriteString("InternetShortcut", "Modified", "1"));
    ASSERT_TRUE(ini.WriteString("New", "k", "v"));
    // The new value replaces the old one in place, a new key follows the section's last entry but
    // comes before its blank line, and a new section goes at the end.
    EXPECT_EQ(ReadBytes(path), QByteArray(
        "[DEFAULT]\r\n"
        "BASEURL=http://example.com/\r\n"
        "[InternetShortcut]\r\n"
        "URL=http://b.example/\r\n"
        "IconIndex=0\r\n"
        "Modified=1\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n"
        "[New]\r\n"
        "k=v\r\n"));
}

TEST(CIniProfile, WritesCreateDeleteAndKeepEncoding) {
    const QString dir = tavlex_test::MakeTempSubdir("ini");
    CIniProfile fresh(dir + "/new.ini");
    ASSERT_TRUE(fresh.WriteString("S", "a", "1"));
    ASSERT_TRUE(fresh.WriteString("S", "b", "two\r\nInjected=1"));
    // The CR LF in the value becomes a space, so the value stays on one line and "Injected=1"
    // never becomes an entry of its own.
    EXPECT_EQ(ReadBytes(dir + "/new.ini"), QByteArray("[S]\r\na=1\r\nb=two Injected=1\r\n"));
    ASSERT_TRUE(fresh.DeleteKey("s", "A"));
    ASSERT_TRUE(fresh.WriteString("T", "c", "3"));
    ASSERT_TRUE(fresh.DeleteSection("s"));
    // DeleteKey and DeleteSection match names in any case; deleting section S removes its header
    // with its remaining key.
    EXPECT_EQ(ReadBytes(dir + "/new.ini"), QByteArray("[T]\r\nc=3\r\n"));

    // A Windows-1252 file (not valid UTF-8) is read as such and stays so.
    const QString legacy = WriteBytes("[M]\nname=Caf\xE9 \x80\n", "legacy.ini");
    CIniProfile old(legacy);
    EXPECT_EQ(old.GetString("M", "name"), QString::fromUtf8("Caf\u00E9 \u20AC"));
    ASSERT_TRUE(old.WriteString("M", "other", "x"));
    // The write turns every line end into CR LF but leaves the bytes of the existing value
    // unchanged.
    EXPECT_EQ(ReadBytes(legacy), QByteArray("[M]\r\nname=Caf\xE9 \x80\r\nother=x\r\n"));
    // Bytes Windows-1252 leaves unused (0x81, 0x8D, 0x8F, 0x90, 0x9D) come back as they were.
    const QString unused = WriteBytes("[M]\nname=\x81\x40\x8D\x8F\x90\x9D\xE9\n", "unused.ini");
    ASSERT_TRUE(CIniProfile(unused).WriteString("M", "other", "x"));
    EXPECT_EQ(ReadBytes(unused), QByteArray("[M]\r\nname=\x81\x40\x8D\x8F\x90\x9D\xE9\r\nother=x\r\n"));
    // A character outside Windows-1252 puts its own line in UTF-8; the others keep their bytes.
    ASSERT_TRUE(old.WriteString("M", "other", QString::fromUtf8("\u4E2D")));
    EXPECT_EQ(ReadBytes(legacy), QByteArray("[M]\r\nname=Caf\xE9 \x80\r\nother=\xE4\xB8\xAD\r\n"));
    // The name line still reads as before after the other line took UTF-8, so encoding is chosen
    // line by line and not once per file.
    EXPECT_EQ(old.GetString("M", "name"), QString::fromUtf8("Caf\u00E9 \u20AC"));
    EXPECT_EQ(old.GetString("M", "other"), QString::fromUtf8("\u4E2D"));

    // A UTF-8 file with a byte order mark keeps the mark on write, and writing the value already
    // there leaves its bytes unchanged.
    const QString marked = WriteBytes("\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n", "bom.ini");
    CIniProfile bom(marked);
    EXPECT_EQ(bom.GetString("s", "K"), QString::fromUtf8("\u00E9"));
    ASSERT_TRUE(bom.WriteString("S", "k", QString::fromUtf8("\u00E9")));
    EXPECT_EQ(ReadBytes(marked), QByteArray("\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n"));
}

TEST(CIniProfile, AWriteLeavesEveryOtherLineReadingAsBefore) {
    // A Windows-1252 file with a line whose bytes happen to be UTF-8 too
    // ("\xC3\xA9"), and a file of both encodings.
    const QByteArray files[] = {
        "[InternetShortcut]\r\nURL=http://old/\r\nA=Caf\xE9\r\nB=\xC3\xA9t\xC3\xA9\r\n",
        "[InternetShortcut]\r\nURL=http://old/\r\nA=\xE6\x97\xA5\xE6\x9C\xAC\r\nB=na\xEFve",
    };
    // The four values range from plain ASCII to characters outside Windows-1252, so the rewritten
    // URL line may take a different encoding from the lines around it.
    const QString written[] = {"http://new/", QString::fromUtf8("http://caf\u00e9/"), QString::fromUtf8("http://\u65e5/"),
                               QString::fromUtf8("\u00c3\u00a9")};
    for (const QByteArray& bytes : files) {
        for (const QString& value : written) {
            SCOPED_TRACE(bytes.toStdString() + " <- " + value.toStdString());
            const QString path = WriteBytes(bytes, "keys.url");
            CIniProfile ini(path);
            const auto a = ini.GetString("InternetShortcut", "A"), b = ini.GetString("InternetShortcut", "B");
            ASSERT_TRUE(ini.WriteString("InternetShortcut", "URL", value));
            EXPECT_EQ(ini.GetString("InternetShortcut", "URL"), value);
            EXPECT_EQ(ini.GetString("InternetShortcut", "A"), a);
            EXPECT_EQ(ini.GetString("InternetShortcut", "B"), b);
            // Their bytes too, for the programs that read the file in its own encoding.
            QByteArray tail = bytes.mid(bytes.indexOf("\nA="));
            if (!tail.endsWith("\r\n")) tail += "\r\n";
            const QByteArray after = ReadBytes(path);
            EXPECT_EQ(after.mid(after.indexOf("\nA=")), tail);
        }
    }
}

TEST(CIniProfile, EveryLineEndSplitsAndTheRewriteHasOneUrl) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"lone CR", "[InternetShortcut]\rURL=http://a.example/\rIconIndex=0\r"},
        {"mixed", "[InternetShortcut]\nURL=http://a.example/\r\nIconIndex=0"},
        {"CR at the end only", "[InternetShortcut]\rURL=http://a.example/\rIconIndex=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteBytes(c.bytes, "Shortcut.url");
        CIniProfile ini(path);
        EXPECT_EQ(ini.GetString("InternetShortcut", "URL"), QString("http://a.example/"));
        EXPECT_EQ(ini.CountKeys(), 2);
        ASSERT_TRUE(ini.WriteString("InternetShortcut", "URL", "http://b.example/"));
        // The rewrite ends every line with CR LF and leaves exactly one URL line.
        EXPECT_EQ(ReadBytes(path), QByteArray("[InternetShortcut]\r\nURL=http://b.example/\r\nIconIndex=0\r\n"));
    }
    // Blank lines between lone CRs stay lines of their own.
    QList<IniKeyValue> entries;
    // The lone CRs between lines make blank lines; section B still holds only y=2.
    EXPECT_TRUE(CIniProfile(WriteBytes("[A]\r\rx=1\r\r[B]\ry=2\r")).GetSection("B", entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value, "2");
}

TEST(CIniProfile, ByteOrderMarksSetTheEncodingBothWays) {
    const QString text = QString::fromUtf8("[S]\r\nk=Caf\u00E9 \u20AC\r\n");
    const QString written = text + QStringLiteral("n=\u4E2D\r\n");
    const struct {
        const char* name;
        QByteArray mark;
        QStringConverter::Encoding encoding;
    } cases[] = {
        {"UTF-16 little-endian", "\xFF\xFE", QStringConverter::Utf16LE},
        {"UTF-16 big-endian", "\xFE\xFF", QStringConverter::Utf16BE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringEncoder enc(c.encoding);
        // The mark is followed by the text in the matching UTF-16 encoding.
        const QString path = WriteBytes(c.mark + QByteArray(enc.encode(text)), "unicode.ini");
        CIniProfile ini(path);
        EXPECT_EQ(ini.GetString("s", "K"), QString::fromUtf8("Caf\u00E9 \u20AC"));
        QStringList names;
        EXPECT_TRUE(ini.GetSectionNames(names));
        EXPECT_EQ(names, QStringList{"S"});
        ASSERT_TRUE(ini.WriteString("S", "n", QString::fromUtf8("\u4E2D")));
        QStringEncoder again(c.encoding);
        // The whole file, mark and new key included, is written back in the same UTF-16 encoding.
        EXPECT_EQ(ReadBytes(path), c.mark + QByteArray(again.encode(written)));
    }

    // A UTF-8 mark on a file that is not UTF-8 further on: read as
    // Windows-1252 without the mark, and the mark kept on write.
    const QString odd = WriteBytes("\xEF\xBB\xBF[First]\r\nk=Caf\xE9\r\n", "odd.ini");
    CIniProfile ini(odd);
    QStringList names;
    EXPECT_TRUE(ini.GetSectionNames(names));
    EXPECT_EQ(names, QStringList{"First"});
    EXPECT_EQ(ini.GetString("first", "k"), QString::fromUtf8("Caf\u00E9"));
    ASSERT_TRUE(ini.WriteString("First", "n", "1"));
    // The mark is kept and the existing line keeps its single-byte value; the new line is appended
    // with CR LF.
    EXPECT_EQ(ReadBytes(odd), QByteArray("\xEF\xBB\xBF[First]\r\nk=Caf\xE9\r\nn=1\r\n"));
}

TEST(CIniProfile, FileNameComparisonsIgnoreCase) {
    CIniProfile ini("/tmp/A.ini");
    // IsSameFile compares paths without regard to case.
    EXPECT_TRUE(ini.IsSameFile("/TMP/a.INI"));
    // AssignIfDifferent keeps the current name when the new one differs only in case, and takes a
    // name that really differs; assigning a QString replaces the name outright.
    ini.AssignIfDifferent("/TMP/a.ini");
    EXPECT_EQ(ini.FileName(), "/tmp/A.ini");
    ini.AssignIfDifferent("/tmp/b.ini");
    EXPECT_EQ(ini.FileName(), "/tmp/b.ini");
    ini = QString("/c.ini");
    EXPECT_EQ(ini.FileName(), "/c.ini");
}

TEST(CIniProfile, ReplacedSectionsLoseTheirOldLinesAndOthersStay) {
    const QString path = WriteBytes("; head\r\n[Keep]\r\na=1\r\n\r\n[Menu]\r\nold0=x\r\nold1=y\r\n; note\r\n\r\n"
                                    "[Tail]\r\nz=9\r\n");
    CIniProfile ini(path);
    // "menu" matches the section in another case. Its header keeps its written form, its old
    // entries and the comment inside are dropped, the blank line before [Tail] stays, the newline
    // in Item1's value becomes a space, and the new section is appended.
    ASSERT_TRUE(ini.ReplaceSections({{"menu", {{"Item0", "a,b"}, {"Item1", "two\nlines"}}}, {"New", {{"k", "v"}}}}));
    EXPECT_EQ(ReadBytes(path), "; head\r\n[Keep]\r\na=1\r\n\r\n[Menu]\r\nItem0=a,b\r\nItem1=two lines\r\n\r\n"
                               "[Tail]\r\nz=9\r\n[New]\r\nk=v\r\n");
    QList<IniSection> sections;
    ASSERT_TRUE(ini.ReadSections(sections));
    // Four sections in file order: Keep, Menu, Tail and the new one.
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[1].name, "Menu");
    ASSERT_EQ(sections[1].entries.size(), 2);
    EXPECT_EQ(sections[1].entries[1].value, "two lines");
    // ReadSections on a file that does not exist returns false.
    EXPECT_FALSE(CIniProfile(path + ".missing").ReadSections(sections));
}

} // namespace

// A marked file that ends inside a character: the cut character reads as
// one U+FFFD by key and by section, before and after a key is written
// after it, and the other lines keep their bytes.
TEST(CIniProfile, AMarkedFileCutInsideACharacterReadsTheSameAfterAWrite) {
    // Two incomplete byte sequences, one byte and three bytes long, each ending the file in the
    // middle of a character.
    for (const QByteArray cut : {QByteArray("\xC3"), QByteArray("\xF0\x9F\x98")}) {
        SCOPED_TRACE(cut.toHex().constData());
        const QString path = WriteBytes("\xEF\xBB\xBF[InternetShortcut]\r\nName=Caf\xC3\xA9\r\nURL=http://u/" + cut,
                                        "cut.url");
        CIniProfile ini(path);
        const QString address = QString::fromUtf8("http://u/\ufffd");
        // Checks that the lookup by key and the section listing agree on the cut value and on the
        // line before it.
        auto readBoth = [&] {
            EXPECT_EQ(ini.GetString("InternetShortcut", "URL"), address);
            QList<IniSection> sections;
            ASSERT_TRUE(ini.ReadSections(sections));
            ASSERT_EQ(sections.size(), 1);
            ASSERT_GE(sections[0].entries.size(), 2);
            EXPECT_EQ(sections[0].entries[1].value, address);
            EXPECT_EQ(sections[0].entries[0].value, QString::fromUtf8("Caf\u00e9"));
        };
        readBoth();
        // The new key is written after the cut line, so the rewrite has to handle the partial
        // character in the middle of the file.
        ASSERT_TRUE(ini.WriteString("InternetShortcut", "IconIndex", "1"));
        readBoth();
        EXPECT_EQ(ini.GetString("InternetShortcut", "IconIndex"), QStringLiteral("1"));
        // The mark and the line before the cut keep their exact bytes after the write.
        EXPECT_TRUE(ReadBytes(path).startsWith("\xEF\xBB\xBF[InternetShortcut]\r\nName=Caf\xC3\xA9\r\n"));
    }
}
