/*
 * Writes the tree below the chosen item as an Opera hotlist. WriteTo counts the target, writes the
 * header and hands an OperaWriter to CFolderWalker, which calls EnterFolder, then Bookmark for
 * each row, then LeaveFolder in the walk's order. Each folder and each link becomes a block of
 * tab-indented fields, and a folder ends with "-". After Cancel the text written so far is kept; a
 * failed write sets the error and makes WriteTo return false.
 */
#include "impexp/CExportOpera.h"

#include "db/CQDDBRecordset.h"
#include "impexp/HtmlText.h"
#include "impexp/CFolderWalker.h"
#include "impexp/IFolderVisitor.h"

const char* const CExportOpera::kHeader = "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n";

namespace {

class OperaWriter : public IFolderVisitor {
public:
    explicit OperaWriter(CFileExportTask::TextOut& out) : m_out(out) {}

    QStringList BookmarkColumns() const override { return {QStringLiteral("url_name"), QStringLiteral("url_address")}; }

    bool EnterFolder(const FolderVisit& f) override {
        const QString label = f.label.isEmpty() ? QStringLiteral("Untitled") : OneLine(f.label);
        m_out.Put(QStringLiteral("\n#FOLDER\n\tNAME=%1\n\tCREATED=0\n\tVISITED=0\n\tORDER=0\n\tDESCRIPTION=\n"
                                 "\tSHORT NAME=\n").arg(label));
        return true;
    }

    QString Bookmark(const FolderVisit&, CQDDBRecordset& row) override {
        QString name, address;
        row.GetFieldText(QStringLiteral("url_name"), name);
        row.GetFieldText(QStringLiteral("url_address"), address);
        // A row without an address writes nothing, but it still returns its text for the progress
        // report.
        if (!address.isEmpty()) {
            m_out.Put(QStringLiteral("\n#URL\n\tNAME=%1\n\tURL=%2\n\tCREATED=\n\tVISITED=0\n\tORDER=0\n"
                                     "\tDESCRIPTION=\n\tSHORT NAME=\n")
                          .arg(name.isEmpty() ? QStringLiteral("Untitled") : OneLine(name), OneLine(address)));
        }
        // The walker passes this text to ItemDone as the name shown for the item.
        return name + QStringLiteral(".url");
    }

    void LeaveFolder(const FolderVisit&) override { m_out.Put(QStringLiteral("-\n")); }

private:
    CFileExportTask::TextOut& m_out;
};

} // namespace

bool CExportOpera::WriteTo(QIODevice& device) {
    CountTarget();
    TextOut out(device);
    out.Put(QString::fromLatin1(kHeader));
    bool done = false;
    if (GetTree() && m_hTargetItem) {
        OperaWriter writer(out);
        CFolderWalker walker(*this, writer);
        done = walker.Walk(m_hTargetItem);
    }
    FlushProgress();
    // The error names the file and, when the system gave one, the reason.
    if (out.Failed()) SetError(WriteError());
    // Success needs both a finished walk and no failed write.
    return done && !out.Failed();
}
