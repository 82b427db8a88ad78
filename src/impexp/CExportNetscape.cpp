#include "impexp/CExportNetscape.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/HtmlText.h"
#include "impexp/IFolderVisitor.h"
#include "views/CTabClassView.h"

#include <QFile>
#include <QIODevice>

const char* const CExportNetscape::kHeader =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<!-- This is an automatically generated file.\n"
    "It will be read and overwritten.\n"
    "Do Not Edit! -->\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks By Tavlex</TITLE>\n"
    "<H1>Bookmarks By Tavlex</H1>\n"
    "<DL><p>\n";
const char* const CExportNetscape::kClosing = "</DL><p>\n";

namespace {

// Text as written: escaped, UTF-8, every line end CR LF.
QByteArray Escaped(const QString& text) {
    QString t = HtmlEscape(text);
    if (t.contains(QLatin1Char('\r'))) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

QByteArray Lines(const char* text) {
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

class NetscapeWriter : public IFolderVisitor {
public:
    explicit NetscapeWriter(QIODevice& out) : m_out(out) {}

    bool EnterFolder(const FolderVisit& f) override {
        const QByteArray indent = Indent(f);
        const QString label = f.label.isEmpty() ? QStringLiteral("Untitled") : f.label;
        put(indent + "<DT><H3 FOLDER  ADD_DATE=\"0\">" + Escaped(label) + "</H3>\r\n");
        put(indent + "\t<DL><p>\r\n");
        return true;
    }

    QString Bookmark(const FolderVisit& f, CQDDBRecordset& row) override {
        QString name, address, notes;
        row.GetFieldText(QStringLiteral("url_name"), name);
        row.GetFieldText(QStringLiteral("url_address"), address);
        row.GetFieldText(QStringLiteral("url_notes"), notes);
        if (!address.isEmpty()) {
            const QByteArray indent = Indent(f);
            put(indent + "\t\t<DT><A HREF=\"" + Escaped(address) +
                "\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">" +
                Escaped(name.isEmpty() ? QStringLiteral("Untitled") : name) + "</A>\r\n");
            if (!notes.isEmpty()) put(indent + "\t\t\t<DD>" + Escaped(notes) + "\r\n");
        }
        return name + QStringLiteral(".url");
    }

    void LeaveFolder(const FolderVisit& f) override { put(Indent(f) + "\t</DL><p>\r\n"); }

    bool Failed() const { return m_failed; }
    void put(const QByteArray& bytes) {
        if (!m_failed && m_out.write(bytes) != bytes.size()) m_failed = true;
    }

private:
    static QByteArray Indent(const FolderVisit& f) { return QByteArray(4 * f.depth, ' '); }

    QIODevice& m_out;
    bool m_failed = false;
};

} // namespace

bool CExportNetscape::Run() {
    QFile file(m_strPath);
    if (m_strPath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        SetError(QStringLiteral("Unable to create the file %1.").arg(m_strPath));
        return false;
    }
    const bool done = WriteTo(file);
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        SetError(QStringLiteral("Unable to write the file %1.").arg(m_strPath));
        return false;
    }
    return done;
}

bool CExportNetscape::WriteTo(QIODevice& out) {
    BeginCounting();
    CTabClassView* tree = GetTree();
    SetTotal(tree ? (unsigned long)tree->CountUrls(m_hTargetItem) : 0);
    NetscapeWriter writer(out);
    writer.put(Lines(kHeader));
    bool done = false;
    if (tree && m_hTargetItem) {
        CFolderWalker walker(*this, writer);
        done = walker.Walk(m_hTargetItem);
    }
    writer.put(Lines(kClosing));   // also after Cancel
    FlushProgress();
    if (writer.Failed()) SetError(QStringLiteral("Unable to write the file %1.").arg(m_strPath));
    return done && !writer.Failed();
}
