#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, EachLineIsUtf8OrWindows1252) {
    const struct {
        QByteArray bytes;
        bool declared;
        const char* text;
    } cases[] = {
        // A stray byte changes only its own line; line ends stay as written.
        {"Caf\xC3\xA9 \xE6\x97\xA5\r\nna\xEFve\nx\r", false, "Caf\u00e9 \u65e5\r\nna\u00efve\nx\r"},
        // An unfinished sequence at the end is no UTF-8: the last byte is a character.
        {"Caf\xE9", false, "Caf\u00e9"},
        {"ok\n\xE6\x97", false, "ok\n\u00e6\u2014"},
        // Overlong forms and surrogates are no UTF-8 either.
        {"\xC0\xAF \xED\xA0\x80", false, "\u00c0\u00af \u00ed\u00a0\u20ac"},
        // Declared UTF-8: only the bytes outside a sequence are Windows-1252.
        {"\xE6\x97\xA5 \xE9t\xE9 \x80", true, "\u65e5 \u00e9t\u00e9 \u20ac"},
        {"\xE6\x97\xA5 \xE9t\xE9", false, "\u00e6\u2014\u00a5 \u00e9t\u00e9"},
        // The five unused bytes stay the controls of their value.
        {"\x81\x8D\x8F\x90\x9D", false, "\u0081\u008d\u008f\u0090\u009d"},
    };
    for (const auto& c : cases) {
        bool any = false;
        EXPECT_EQ(platform::DecodeLines(c.bytes, c.declared, &any), QString::fromUtf8(c.text)) << c.bytes.toStdString();
        EXPECT_EQ(any, !platform::IsUtf8(c.bytes));
    }
}

TEST(TextEncoding, AnEncodedLineReadsBackAsItsText) {
    const struct {
        const char* text;
        bool windows1252;
        QByteArray bytes;
    } cases[] = {
        {"plain", true, "plain"},
        {"Caf\u00e9 \u20ac", true, "Caf\xE9 \x80"},
        {"Caf\u00e9", false, "Caf\xC3\xA9"},
        {"\u65e5", true, "\xE6\x97\xA5"},                 // no byte for it: UTF-8
        {"\u00c3\u00a9", true, "\xC3\x83\xC2\xA9"},       // its bytes would read as UTF-8
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QByteArray bytes = platform::EncodeLine(text, c.windows1252);
        EXPECT_EQ(bytes, c.bytes) << c.text;
        EXPECT_EQ(platform::DecodeLine(bytes), text) << c.text;
    }
}

// A text whose mark (or declaration) says how its characters are made tells
// when it ends inside one: that character is one U+FFFD. Without either, the
// last bytes are Windows-1252 characters like any stray byte.
TEST(TextEncoding, AMarkedTextThatEndsInsideACharacterSaysSo) {
    const struct {
        QByteArray bytes;
        bool declared;
        const char* text;
        bool cut;
    } cases[] = {
        {QByteArray("\xFF\xFEn\0\xE9\0x", 7), false, "n\u00e9\ufffd", true},        // a byte left over
        {QByteArray("\xFF\xFEn\0\x3D\xD8", 6), false, "n\ufffd", true},             // half a pair
        {QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6), false, "\U0001F600", false},    // a whole pair
        {"\xEF\xBB\xBF" "Caf\xC3", false, "Caf\ufffd", true},
        {"Caf\xE6\x97", true, "Caf\ufffd", true},
        {"Caf\xC3\xA9", true, "Caf\u00e9", false},
        {"Caf\xC3", false, "Caf\u00c3", false},
        // An emoji cut after each of its first three bytes.
        {"\xEF\xBB\xBF" "n\xF0", false, "n\ufffd", true},
        {"\xEF\xBB\xBF" "n\xF0\x9F", false, "n\ufffd", true},
        {"\xEF\xBB\xBF" "n\xF0\x9F\x98", false, "n\ufffd", true},
        {"\xEF\xBB\xBF" "n\xF0\x9F\x98\x80", false, "n\U0001F600", false},
    };
    for (const auto& c : cases) {
        bool cut = !c.cut;
        platform::TextMark mark = platform::TextMark::None;
        EXPECT_EQ(platform::DecodeMarkedText(c.bytes, c.declared, &mark, nullptr, &cut), QString::fromUtf8(c.text))
            << c.bytes.toHex().constData();
        EXPECT_EQ(cut, c.cut) << c.bytes.toHex().constData();
    }
}

// A U+FEFF that is no file's mark is a character of the text: at the start
// of a line, of a piece decoded on its own, after a file's own mark.
TEST(TextEncoding, AByteOrderMarkInsideTheTextIsKept) {
    const QString feff(QChar(0xFEFF));
    EXPECT_EQ(platform::Utf8Text("\xEF\xBB\xBFx"), feff + "x");
    EXPECT_EQ(platform::DecodeLine("\xEF\xBB\xBFx"), feff + "x");
    // A line with a stray byte: each UTF-8 sequence on its own.
    EXPECT_EQ(platform::DecodeLine("\xE9 \xEF\xBB\xBFx", true), QString::fromUtf8("\u00e9 ") + feff + "x");
    EXPECT_EQ(platform::DecodeLines("a\n\xEF\xBB\xBF" "b\n\xE9"), "a\n" + feff + QString::fromUtf8("b\n\u00e9"));
    EXPECT_EQ(platform::DecodeLines("\xEF\xBB\xBF" "b"), feff + "b");
    EXPECT_EQ(platform::DecodeMarkedText("\xEF\xBB\xBF\xEF\xBB\xBF" "b"), feff + "b");
    EXPECT_EQ(platform::DecodeMarkedText(QByteArray("\xFF\xFE\xFF\xFE" "b\0", 6)), feff + "b");
    EXPECT_EQ(platform::DecodeMarkedText(QByteArray("\xFE\xFF\xFE\xFF" "\0b", 6)), feff + "b");
}
