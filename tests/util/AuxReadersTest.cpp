/*
 * Tests three helpers: a version-info reader run on PE images built in memory, a stream INI
 * parser, and HTML tag, attribute and link extraction. The helpers in the anonymous namespace
 * build the PE image in layers. VNode writes one length-prefixed version node, VersionBlock puts
 * the fixed info, a string table and a translation list under one root node, and PeFile wraps that
 * block in headers and a single resource section. WritePe saves the bytes to a temporary folder so
 * the reader can open them by path. The INI and HTML tests feed literal text and compare each
 * parsed value with a table of expected results.
 */
#include "util/CStreamIniFile.h"
#include "util/CVersionInfoReader.h"
#include "util/HtmlExtract.h"

#include "support/TestEnv.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// ---- a small PE file with a version resource, built byte by byte ----

void Put16(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
// Writes little-endian, low half first, so 0x04b00409 becomes the bytes 09 04 b0 04.
void Put32(QByteArray& b, quint32 v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
// Version nodes and their children start on 32-bit boundaries, so zero bytes are added up to the
// next multiple of four.
void Pad4(QByteArray& b) { while (b.size() % 4) b.append('\0'); }
// Set16 and Set32 overwrite bytes already present, in the same little-endian order, for fields
// known only after later bytes exist. They never grow the array, so the field must fit inside the
// current size.
void Set16(QByteArray& b, int at, quint32 v) { b[at] = char(v & 0xFF); b[at + 1] = char((v >> 8) & 0xFF); }
void Set32(QByteArray& b, int at, quint32 v) { Set16(b, at, v & 0xFFFF); Set16(b, at + 2, v >> 16); }

// One version node: length, value length, type, key, value, children.
QByteArray VNode(const QString& key, const QByteArray& value, quint32 valueLength, quint32 type,
                 const QList<QByteArray>& children = {}) {
    QByteArray b;
    // The total length is written as 0 for now and patched once the value and children are
    // appended.
    Put16(b, 0);
    Put16(b, valueLength);
    Put16(b, type);
    // The key is written as UTF-16 code units plus a zero terminator, and the value then starts on
    // the next 4-byte boundary.
    for (QChar c : key) Put16(b, c.unicode());
    Put16(b, 0);
    Pad4(b);
    b += value;
    Pad4(b);
    for (const QByteArray& c : children) {
        b += c;
        Pad4(b);
    }
    // The patched length counts everything, including the padding after the last child. Only the
    // low 16 bits are stored.
    Set16(b, 0, quint32(b.size()));
    return b;
}

// A UTF-16LE string with its terminating zero, used as the value of a string node.
QByteArray Utf16z(const QString& s) {
    QByteArray b;
    for (QChar c : s) Put16(b, c.unicode());
    Put16(b, 0);
    return b;
}

QByteArray StringNode(const QString& key, const QString& value) {
    // For text nodes (type 1) the value length counts characters including the terminator, not
    // bytes. A six-character value gives 7.
    return VNode(key, Utf16z(value), quint32(value.size() + 1), 1);
}

struct Fixed {
    // Each 32-bit word holds two 16-bit version parts, high half first, so 0x00010002 and
    // 0x00030004 read as 1.2.3.4.
    quint32 fileMS = 0x00010002, fileLS = 0x00030004, prodMS = 0x00050006, prodLS = 0x00070008;
    // The defaults os 0x40004 and type 1 are the values the first test expects to read as
    // VOS_NT_WINDOWS32 and VFT_APP.
    quint32 mask = 0x3F, flags = 0, os = 0x40004, type = 1, subtype = 0, dateMS = 0, dateLS = 0;
};

QByteArray VersionBlock(const Fixed& f, const QList<quint32>& translations) {
    QByteArray fixed;
    // Thirteen 32-bit words, 52 bytes, which is the value length given to the root node below.
    // They are the signature, the structure version (read back as "1.0") and then the Fixed fields
    // in order.
    for (quint32 v : {0xFEEF04BDu, 0x00010000u, f.fileMS, f.fileLS, f.prodMS, f.prodLS, f.mask, f.flags, f.os,
                      f.type, f.subtype, f.dateMS, f.dateLS})
        Put32(fixed, v);
    // One string table keyed "040904b0" holding two string entries.
    const QByteArray strings = VNode("StringFileInfo", {}, 0, 1,
                                     {VNode("040904b0", {}, 0, 1,
                                            {StringNode("CompanyName", "Pelorin Software"),
                                             StringNode("FileDescription", "Tavlex")})});
    QByteArray pairs;
    // Each translation is one 32-bit word. The reader shows 0x04b00409 as "040904b0": the low
    // half, then the high half, in hex.
    for (quint32 t : translations) Put32(pairs, t);
    // The translation list is a binary node (type 0), so its value length is given in bytes.
    const QByteArray vars = VNode("VarFileInfo", {}, 0, 1, {VNode("Translation", pairs, quint32(pairs.size()), 0)});
    // The root node's value is the 52-byte fixed block, and it is followed by the string and
    // variable children.
    return VNode("VS_VERSION_INFO", fixed, 52, 0, {strings, vars});
}

// A PE32 image: headers, one ".rsrc" section with the three resource
// directory levels and the version block.
QByteArray PeFile(const QByteArray& block, bool withVersion = true) {
    // The headers fill the first 0x200 bytes of the file; the resource section is stored there and
    // mapped at RVA 0x1000.
    const quint32 kSectionRaw = 0x200, kSectionRva = 0x1000;
    QByteArray rsrc;
    // Each level is a 16-byte directory header with one id entry, followed by that 8-byte entry,
    // 24 bytes in all. This puts the levels at offsets 0, 24 and 48 and the data entry at 72.
    auto dir = [&](quint32 id, quint32 target) {
        for (int i = 0; i < 12; ++i) rsrc.append('\0');
        Put16(rsrc, 0);
        Put16(rsrc, 1);
        Put32(rsrc, id);
        Put32(rsrc, target);
    };
    // A set high bit marks the target as the offset of a subdirectory. With withVersion false a
    // different type id is used, so no version resource is found.
    dir(withVersion ? 16 : 3, 0x80000000u | 24);        // type
    dir(1, 0x80000000u | 48);                           // name
    // No high bit here: the language entry points at a data entry, not a directory.
    dir(0x409, 72);                                     // language -> data entry
    // The data entry takes 16 bytes, so the block starts at section offset 72 + 16 = 88; its RVA
    // is the section RVA plus 88, and the codepage and reserved words are zero.
    Put32(rsrc, kSectionRva + 88);                      // data RVA
    Put32(rsrc, quint32(block.size()));
    Put32(rsrc, 0);
    Put32(rsrc, 0);
    rsrc += block;
    Pad4(rsrc);

    // The DOS signature, then the 32-bit offset at 0x3C points to the PE signature at 0x80.
    QByteArray f(kSectionRaw, '\0');
    f[0] = 'M';
    f[1] = 'Z';
    Set32(f, 0x3C, 0x80);
    int p = 0x80;
    f.replace(p, 4, QByteArray("PE\0\0", 4));
    const int coff = p + 4;
    // Machine 0x14c, one section, and an optional header of 224 bytes, the PE32 size with 16 data
    // directories.
    Set16(f, coff, 0x14c);
    Set16(f, coff + 2, 1);        // one section
    Set16(f, coff + 16, 224);     // optional header size
    const int opt = coff + 20;
    // 0x10b marks PE32. The data directories start at opt + 96, and the resource directory is the
    // third 8-byte entry, at +16.
    Set16(f, opt, 0x10b);
    Set32(f, opt + 92, 16);       // data directories
    Set32(f, opt + 96 + 16, kSectionRva);
    Set32(f, opt + 96 + 20, quint32(rsrc.size()));
    // The section header follows the optional header directly, holding the name, virtual size,
    // RVA, raw size and raw file offset.
    const int sec = opt + 224;
    f.replace(sec, 5, QByteArray(".rsrc"));
    Set32(f, sec + 8, quint32(rsrc.size()));
    Set32(f, sec + 12, kSectionRva);
    Set32(f, sec + 16, quint32(rsrc.size()));
    Set32(f, sec + 20, kSectionRaw);
    // Appending at exactly 0x200 makes the raw data sit where the header's raw offset says it is.
    return f + rsrc;
}

QString WritePe(const QString& name, const QByteArray& bytes) {
    // EXPECT rather than ASSERT, so a failed write still returns the path and the later checks on
    // that file fail instead.
    const QString path = tavlex_test::MakeTempSubdir("pe") + "/" + name;
    EXPECT_TRUE(tavlex_test::WriteTestFile(path, bytes));
    return path;
}

} // namespace

// FILEFLAGS 0x41 expects known bits by name and the leftover bits as hex; the date words 0x1d2 and
// 0xabc expect "1d2.abc".
TEST(CVersionInfoReader, ReadsFixedInfoStringsAndTranslations) {
    Fixed f;
    f.flags = 0x41;
    f.dateMS = 0x1d2;
    f.dateLS = 0xabc;
    CVersionInfoReader reader(WritePe("app.exe", PeFile(VersionBlock(f, {0x04b00409}))));
    const struct { const char* name; const char* text; } cases[] = {
        {"SIGNATURE", "feef04bd"},
        {"STRUCVERSION", "1.0"},
        {"FILEVERSION", "1.2.3.4"},
        {"PRODUCTVERSION", "5.6.7.8"},
        {"FILEFLAGSMASK", "0x3f"},
        {"FILEFLAGS", "0x41 (0x40 | VS_FF_DEBUG)"},
        {"FILEOS", "VOS_NT_WINDOWS32"},
        {"FILETYPE", "VFT_APP"},
        {"FILEDATE", "1d2.abc"},
        {"CompanyName", "Pelorin Software"},
        {"FileDescription", "Tavlex"},
        {"Translation", "040904b0"},
        {"NoSuchEntry", ""},
    };
    // Each lookup is checked by name; an unknown name yields an empty string.
    for (const auto& c : cases) EXPECT_EQ(reader.GetValue(c.name), QString(c.text)) << c.name;

    // Two translations, in order; a file version whose high half is all ones still reads.
    f.fileMS = 0xFFFFFFFF;
    // SetPath points the same reader at a second file, and the values read afterwards come from
    // that file.
    reader.SetPath(WritePe("two.exe", PeFile(VersionBlock(f, {0x04b00409, 0x04e40407}))));
    // Two translations are concatenated with no separator, "040904b0" then "040704e4", and the
    // literal is just split in two.
    EXPECT_EQ(reader.GetValue("Translation"), "040904b004070" "4e4");
    // 0xFFFF in each half of fileMS reads as 65535.65535.
    EXPECT_EQ(reader.GetValue("FILEVERSION"), "65535.65535.3.4");
}

// The static text helpers need no file.
TEST(CVersionInfoReader, NamesOfFlagsSystemsAndTypes) {
    EXPECT_EQ(CVersionInfoReader::FlagsText(0), "0");
    // Several known flag bits are joined with " | " after the hex value, and a zero value gives
    // "0" alone.
    EXPECT_EQ(CVersionInfoReader::FlagsText(0x3), "0x3 (VS_FF_DEBUG | VS_FF_PRERELEASE)");
    EXPECT_EQ(CVersionInfoReader::FlagsText(0x24), "0x24 (VS_FF_PATCHED | VS_FF_SPECIALBUILD)");
    EXPECT_EQ(CVersionInfoReader::FileOSText(0x10001), "VOS_DOS_WINDOWS16");
    EXPECT_EQ(CVersionInfoReader::FileOSText(5), "Unknown FileOS");
    // Drivers and fonts name known subtypes and print an unknown subtype in hex (12 gives "c").
    // VFT_VXD prints its subtype in hex with no name, types without subtypes print alone, and type
    // 6 is unknown.
    const struct { quint32 type, sub; const char* text; } types[] = {
        {3, 1, "VFT_DRV, FileSubtype: VFT2_DRV_PRINTER"},
        {3, 11, "VFT_DRV, FileSubtype: VFT2_DRV_INPUTMETHOD"},
        {3, 12, "VFT_DRV, Unknown FileSubtype: c"},
        {4, 3, "VFT_FONT, FileSubtype: VFT2_FONT_TRUETYPE"},
        {4, 0, "VFT_FONT, Unknown FileSubtype: 0"},
        {1, 0, "VFT_APP"},
        {5, 0x2a, "VFT_VXD, FileSubtype: 2a"},
        {7, 0, "VFT_STATIC_LIB"},
        {6, 0, "Unknown FileType"},
    };
    for (const auto& t : types) EXPECT_EQ(CVersionInfoReader::FileTypeText(t.type, t.sub), QString(t.text)) << t.text;
}

TEST(CVersionInfoReader, FilesWithoutAResourceGiveEmptyTexts) {
    const QByteArray block = VersionBlock(Fixed{}, {0x04b00409});
    QByteArray truncated = PeFile(block);
    // Cutting half the block off leaves the data entry's size pointing past the end of the file.
    truncated.chop(block.size() / 2);
    const QString paths[] = {
        WritePe("missing.exe", {}) + ".none",
        WritePe("text.exe", "just some text, not an executable"),
        WritePe("noversion.exe", PeFile(block, false)),
        WritePe("cut.exe", truncated),
    };
    for (const QString& p : paths) {
        CVersionInfoReader reader(p);
        EXPECT_EQ(reader.GetValue("FILEVERSION"), "") << p.toStdString();
        // Every file of the four fails Load and yields an empty FILEVERSION.
        EXPECT_FALSE(reader.Load()) << p.toStdString();
    }
}

TEST(CStreamIniFile, ReadsSectionsKeysAndValues) {
    const QString path = tavlex_test::MakeTempSubdir("ini") + "/a.ini";
    // A 5000-character value checks that a long line is read whole and that the line after it
    // still parses.
    const QByteArray longValue(5000, 'v');
    ASSERT_TRUE(tavlex_test::WriteTestFile(path,
        "top=before any section\r\n"
        "; a comment=no\r\n"
        "\r\n"
        "[Main]\r\n"
        "a=b=c\r\n"
        " spaced = kept \r\n"
        "no equals sign here\n"
        "[x\n"
        "Key=first\n"
        "Key=second\n"
        "key=other case\n"
        "[Long]\n"
        "long=" + longValue + "\n"
        "after=long line\n"));
    CStreamIniFile ini;
    // The path is set directly on the member before ReadFile.
    ini.m_strPath = path;
    ASSERT_TRUE(ini.ReadFile());
    // The table expects the following: keys before any section fall into section "", ';' lines are
    // skipped, and a line splits at its first '='. Blanks around keys and values are kept, the
    // later of two equal keys wins, and keys differ by case.
    const struct { const char* section; const char* key; QString value; } cases[] = {
        {"", "top", "before any section"},
        {"Main", "a", "b=c"},
        {"Main", " spaced ", " kept "},
        {"Main", "Key", "second"},
        {"Main", "key", "other case"},
        {"Long", "long", QString::fromLatin1(longValue)},
        {"Long", "after", "long line"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.GetValue(c.section, c.key), c.value) << c.section << "/" << c.key;
    // "[x" has no closing bracket, so it opens no section, and the keys after it stay in Main.
    EXPECT_EQ(ini.FindSection("[x"), -1) << "\"[x\" is no section line";
    EXPECT_EQ(ini.FindKey(ini.FindSection("Main"), "no equals sign here"), -1);
    // FindKey matches whole key names, so neither a line without '=' nor a part of it is a key.
    EXPECT_EQ(ini.FindKey(ini.FindSection("Main"), "o equals sign here"), -1);
    // Section index -1, as returned for a missing section, finds no key.
    EXPECT_EQ(ini.FindKey(-1, "a"), -1);
    EXPECT_EQ(ini.FindSection("main"), -1) << "names are compared exactly";
    // The three sections are "", "Main" and "Long".
    EXPECT_EQ(ini.SectionCount(), 3);
}

TEST(CStreamIniFile, SetValueAndErrors) {
    CStreamIniFile ini;
    // Without the create flag, a missing section fails and creates nothing; with it, the section
    // and key are made. An existing key is then updated without the flag, but a new key is still
    // refused.
    EXPECT_FALSE(ini.SetValue("S", "k", "v", false));
    EXPECT_EQ(ini.SectionCount(), 0);
    EXPECT_TRUE(ini.SetValue("S", "k", "v", true));
    EXPECT_TRUE(ini.SetValue("S", "k", "w", false));
    EXPECT_FALSE(ini.SetValue("S", "other", "v", false));
    EXPECT_EQ(ini.GetValue("S", "k"), "w");
    EXPECT_EQ(ini.GetValue("T", "k"), "");
    // The error text names the missing section; a missing key in an existing section gives its own
    // message.
    EXPECT_EQ(ini.GetErrorText(), "Unable to locate specified key: [T]");
    EXPECT_EQ(ini.GetValue("S", "z"), "");
    EXPECT_EQ(ini.GetErrorText(), "Unable to locate specified value: z.");

    CStreamIniFile missing;
    missing.m_strPath = tavlex_test::TestEnv::tempDir() + "/none.ini";
    // A missing file fails with no error text, while a folder fails with the open-error text.
    EXPECT_FALSE(missing.ReadFile());
    EXPECT_EQ(missing.GetErrorText(), "");
    CStreamIniFile folder;
    folder.m_strPath = tavlex_test::MakeTempSubdir("a-folder");
    EXPECT_FALSE(folder.ReadFile());
    EXPECT_EQ(folder.GetErrorText(), "Unable to open file: \"" + folder.m_strPath + "\"!!");
}

TEST(HtmlExtract, TagsTextsAndAttributes) {
    // The tags are returned with their brackets, and each text is what precedes a tag; text after
    // the last complete tag is dropped. A stray '>' ends an empty tag, and an unclosed "<i" yields
    // no tag.
    const struct { const char* html; QStringList tags, texts; } cases[] = {
        {"", {}, {}},
        {"<a href=\"x\">link</a> tail", {"<a href=\"x\">", "</a>"}, {"", "link"}},
        {"a > b <i>c", {"", "<i>"}, {"", " b "}},
        {"<b>open <i", {"<b>"}, {""}},
    };
    for (const auto& c : cases) {
        QStringList tags, texts;
        // Each split returns true only if it produced entries.
        EXPECT_EQ(SplitHtmlTags(c.html, tags), !c.tags.isEmpty()) << c.html;
        EXPECT_EQ(tags, c.tags) << c.html;
        EXPECT_EQ(SplitHtmlText(c.html, texts), !c.texts.isEmpty()) << c.html;
        EXPECT_EQ(texts, c.texts) << c.html;
    }
    // The attribute name matches regardless of case, and an unquoted value counts as found but
    // empty. A missing closing quote takes the rest of the tag, and a bare name is found with an
    // empty value. A length of 13 limits the search to before "href", while -1 searches the whole
    // tag.
    const struct { const char* tag; const char* name; int len; bool found; const char* value; } attrs[] = {
        {"<a HREF=\"http://x/\">", "href", -1, true, "http://x/"},
        {"<a href=x>", "href", -1, true, ""},
        {"<a href=\"http://open>", "href", -1, true, "http://open>"},
        {"<img src=\"a\" href", "href", 13, false, ""},
        {"<img src=\"a\" href", "href", -1, true, ""},
        {"<p>", "href", -1, false, ""},
    };
    for (const auto& a : attrs) {
        QString value = "unchanged";
        EXPECT_EQ(GetQuotedAttribute(a.tag, a.name, value, a.len), a.found) << a.tag;
        // The value is checked only when found, since a miss may leave it unchanged.
        if (a.found) {
            EXPECT_EQ(value, QString(a.value)) << a.tag;
        }
    }
}

TEST(HtmlExtract, LinksAndMailAddresses) {
    const QString html =
        "<a href=\"http://one/\">1</a><a href=\"mailto:me@example.org\">m</a>"
        "<select><option value=\"http://two/\">2</select><a name=\"x\">";
    QStringList links{"kept"}, mails;
    // Links are appended to the list's existing entries. The list gets href values of anchors and
    // option values inside a select; mailto links and anchors without the attribute are left out.
    EXPECT_TRUE(ExtractHtmlLinks(html, "href", links));
    EXPECT_EQ(links, (QStringList{"kept", "http://one/", "http://two/"}));
    EXPECT_TRUE(ExtractHtmlMailAddresses(html, "href", mails));
    // Mail addresses are taken from mailto links with the prefix removed.
    EXPECT_EQ(mails, QStringList{"me@example.org"});

    QStringList stopped;
    // A robots noindex meta tag makes extraction return false, but the links found before it stay
    // in the list.
    EXPECT_FALSE(ExtractHtmlLinks("<a href=\"http://a/\"><meta name=\"robots\" content=\"noindex\">", "href", stopped));
    EXPECT_EQ(stopped, QStringList{"http://a/"});
    QStringList none;
    // With no mailto link, or with empty input, the result is false and nothing is added.
    EXPECT_FALSE(ExtractHtmlMailAddresses("<a href=\"http://a/\">", "href", none));
    EXPECT_FALSE(ExtractHtmlLinks("", "href", none));
    EXPECT_TRUE(none.isEmpty());
}
