// Files of the text formats whose lines are in UTF-8 and Windows-1252 at
// once, as files edited by several programs are: each line keeps its own.
#include "ImpExpFixture.h"

#include "impexp/CImportCsv.h"
#include "impexp/CImportIEFavorites.h"
#include "impexp/CImportMosaic.h"
#include "impexp/CImportOpera.h"

#include <QDir>

#include <memory>

using tavlex_test::BookmarkFileBuilder;
using tavlex_test::ImpExpFixture;

namespace {

struct MixedEncoding : ImpExpFixture {
    void SetUp() override {
        Build([this](BookmarkFileBuilder& b) {
            for (int i = 0; i < 6; ++i) folders.push_back(b.AddFolder(0, QString("F%1").arg(i)));
        });
    }
    // The bookmarks below a folder and its sub-folders, name|address one a line.
    QString Below(long folder) {
        return Query(QString("select url_name, url_address from tx_url where url_type_id = %1 or url_type_id in "
                             "(select type_id from tx_type where parent_id = %1) order by url_id").arg(folder));
    }
    std::vector<long> folders;
};

} // namespace

TEST_F(MixedEncoding, EveryLineIsReadInItsOwnEncoding) {
    // "Café 日本" in UTF-8, "Naïve" and "Café" in Windows-1252, the last one
    // ending the file.
    const QByteArray utf8 = "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* file;
        const char* expected;
    } cases[] = {
        {"Opera", "Opera Hotlist version 2.0\r\n\r\n#URL\r\n\tNAME=" + utf8 + "\r\n\tURL=http://u/\r\n\r\n#URL\r\n"
                  "\tNAME=Na\xEFve\r\n\tURL=http://w/\r\n\r\n#URL\r\n\tURL=http://c/\r\n\tNAME=Caf\xE9",
         "h.adr", "Caf\u00e9 \u65e5\u672c|http://u/\nNa\u00efve|http://w/\nCaf\u00e9|http://c/"},
        // A line with a stray byte: read whole as Windows-1252, unless the
        // file declares UTF-8, which then holds for the rest of the line.
        {"Opera, undeclared", "Opera Hotlist version 2.0\n#URL\n\tNAME=" + utf8 + " \xE9t\xE9\n\tURL=http://u/\n",
         "u.adr", "Caf\u00c3\u00a9 \u00e6\u2014\u00a5\u00e6\u0153\u00ac \u00e9t\u00e9|http://u/"},
        {"Opera, declared", "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n#URL\n\tNAME=" + utf8 +
                                " \xE9t\xE9\n\tURL=http://u/\n",
         "d.adr", "Caf\u00e9 \u65e5\u672c \u00e9t\u00e9|http://u/"},
        {"Mosaic", "[User Menu0]\r\nMenu_Name=Top\r\nMenu_Type=TOPLEVEL\r\nItem0=" + utf8 + ",http://u/,d\r\n"
                   "Item1=Na\xEFve,http://w/,d\r\nItem2=c,Caf\xE9",
         "h.hot", "Caf\u00e9 \u65e5\u672c|http://u/\nNa\u00efve|http://w/\nc|Caf\u00e9"},
        {"CSV", utf8 + ",http://u/\r\nNa\xEFve,http://w/\r\nc,Caf\xE9", "h.csv",
         "Caf\u00e9 \u65e5\u672c|http://u/\nNa\u00efve|http://w/\nc|Caf\u00e9"},
        {"favorites", "", "fav", "u|http://u/Caf\u00e9\u65e5\u672c\nw|http://w/Caf\u00e9"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long folder = folders.at(size_t(i++));
        const QString file = dir + "/" + c.file;
        std::unique_ptr<CImpExpTask> task;
        if (QString(c.name).startsWith("Opera")) task = std::make_unique<CImportOpera>();
        else if (QString(c.name) == "Mosaic") task = std::make_unique<CImportMosaic>();
        else if (QString(c.name) == "CSV") {
            auto csv = std::make_unique<CImportCsv>();
            csv->SetFields({"url_name", "url_address"});
            task = std::move(csv);
        } else {
            auto fav = std::make_unique<CImportIEFavorites>();
            QDir().mkpath(file);
            tavlex_test::WriteTestFile(file + "/u.url", "[InternetShortcut]\r\nURL=http://u/Caf\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC"
                                                        "\r\nIconFile=C:\\caf\xE9.ico\r\n");
            tavlex_test::WriteTestFile(file + "/w.url", "[InternetShortcut]\r\nURL=http://w/Caf\xE9");
            task = std::move(fav);
        }
        if (!c.bytes.isEmpty()) { ASSERT_TRUE(tavlex_test::WriteTestFile(file, c.bytes)); }
        task->SetPath(file);
        task->SetTarget(Item(folder), folder);
        EXPECT_TRUE(task->Run()) << task->GetError().toStdString();
        EXPECT_EQ(Below(folder), QString::fromUtf8(c.expected));
    }
}
