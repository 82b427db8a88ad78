/*
 * Tests a clipboard helper that puts a Windows-style open, empty, set and close interface with
 * numeric formats over the Qt clipboard. Each test writes through the helper and checks the result
 * through QApplication::clipboard(). Registered format ids map names to numbers, and a static hook
 * replaces the ownership check so that a copy by another program can be simulated.
 */
#include "util/CClipboardHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(CClipboardHelper, TextIsTerminatedAndReadBack) {
    QWidget owner;
    CClipboardHelper clip;
    // SetOwnerWnd returns the previous owner, which is none at first.
    EXPECT_EQ(clip.SetOwnerWnd(&owner), nullptr);
    // Only 3 bytes are given, but the data read back carries a terminating zero just past its
    // size.
    ASSERT_TRUE(clip.SetData("abc", 3, CClipboardHelper::CF_TEXT));
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    EXPECT_TRUE(CClipboardHelper::IsFormatAvailable(CClipboardHelper::CF_TEXT));
    const auto data = clip.GetData(CClipboardHelper::CF_TEXT);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, QByteArray("abc"));
    EXPECT_EQ(data->constData()[3], '\0');
    EXPECT_EQ(clip.GetOwner(), &owner);
    EXPECT_FALSE(clip.IsOpen()) << "SetData closes what it opened";

    const QString utf8 = QString::fromUtf8("http://example.com/\u00E4\r\nnext");
    // The overload without a length takes the whole array, and the Qt clipboard decodes it as
    // UTF-8, including the line break.
    ASSERT_TRUE(clip.SetData(utf8.toUtf8(), CClipboardHelper::CF_TEXT));
    EXPECT_EQ(QApplication::clipboard()->text(), utf8);
}

TEST(CClipboardHelper, HtmlFormatTravelsPrivatelyAndAsHtml) {
    // Registered ids are at least 0xC000 and names match regardless of case; an empty name yields
    // 0.
    const unsigned html = CClipboardHelper::RegisterFormat("HTML Format");
    EXPECT_GE(html, 0xC000u);
    EXPECT_EQ(CClipboardHelper::RegisterFormat("html format"), html);
    EXPECT_NE(CClipboardHelper::RegisterFormat("Other"), html);
    EXPECT_EQ(CClipboardHelper::RegisterFormat(""), 0u);

    // A header of fixed width whose offsets point at the HTML part.
    const QByteArray body = "<html><a href=\"x\">x</a></html>";
    auto num = [](qsizetype n) { return QByteArray::number(qlonglong(n)).rightJustified(10, '0'); };
    // The offsets are computed from a header with zero placeholders of the same 10-digit width, so
    // filling them in does not move the body.
    const qsizetype headerSize = QByteArray("Version:0.9\nStartHTML:0000000000\nEndHTML:0000000000\n").size();
    const QByteArray doc = "Version:0.9\nStartHTML:" + num(headerSize) + "\nEndHTML:" + num(headerSize + body.size())
                           + "\n" + body + "\n";
    CClipboardHelper clip;
    ASSERT_TRUE(clip.SetData(doc, html));
    EXPECT_TRUE(CClipboardHelper::IsFormatAvailable(html));
    // Setting only the HTML format offers no CF_TEXT.
    EXPECT_FALSE(CClipboardHelper::IsFormatAvailable(CClipboardHelper::CF_TEXT));
    EXPECT_EQ(clip.GetData(html).value_or(QByteArray()), doc);
    EXPECT_FALSE(clip.GetData(CClipboardHelper::CF_TEXT).has_value());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Qt sees the registered format under its windows-mime name, and html() returns only the part
    // between StartHTML and EndHTML.
    EXPECT_TRUE(data->hasFormat("application/x-qt-windows-mime;value=\"HTML Format\""));
    EXPECT_EQ(data->html(), "<html><a href=\"x\">x</a></html>");
    // An id that was never registered is refused.
    EXPECT_FALSE(clip.SetData("x", 0x1234)) << "an unregistered format is refused";
}

TEST(CClipboardHelper, OwnerIsNullOnceAnotherProgramCopies) {
    QWidget owner;
    CClipboardHelper clip(&owner);
    ASSERT_TRUE(clip.SetData("ours", 4, CClipboardHelper::CF_TEXT));
    EXPECT_TRUE(CClipboardHelper::IsOwnedByThisProcess());
    EXPECT_EQ(clip.GetOwner(), &owner);

    // An empty function, as set below, restores the real ownership check.
    CClipboardHelper::SetOwnerTest([]() { return false; });   // another program took it
    EXPECT_EQ(clip.GetOwner(), nullptr);
    CClipboardHelper::SetOwnerTest({});
    EXPECT_EQ(clip.GetOwner(), &owner);

    // A second Open or Close fails, and Empty works only while the clipboard is open.
    ASSERT_TRUE(clip.Open());
    EXPECT_FALSE(clip.Open());
    EXPECT_TRUE(clip.Empty());
    EXPECT_TRUE(clip.Close());
    EXPECT_FALSE(clip.Close());
    EXPECT_FALSE(clip.Empty()) << "empty needs an open clipboard";
}

} // namespace
