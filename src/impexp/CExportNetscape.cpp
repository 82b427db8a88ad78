#include "impexp/CExportNetscape.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/IFolderVisitor.h"
#include "views/CTabClassView.h"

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

QByteArray Lines(const char* text) {
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}

// Writes the file through one reused buffer, handed to the device in large
// blocks; texts go in escaped, as UTF-8, with every line end CR LF.
class NetscapeWriter : public IFolderVisitor {
public:
    explicit NetscapeWriter(QIODevice& out) : m_out(out) { m_buf.reserve(kBlock + 4096); }
    ~NetscapeWriter() override { Flush(); }

    bool EnterFolder(const FolderVisit& f) override {
        indent(f.depth);
        m_buf += "<DT><H3 FOLDER  ADD_DATE=\"0\">";
        escaped(f.label.isEmpty() ? QStringLiteral("Untitled") : f.label);
        m_buf += "</H3>\r\n";
        indent(f.depth);
        m_buf += "\t<DL><p>\r\n";
        spill();
        return true;
    }

    QString Bookmark(const FolderVisit& f, CQDDBRecordset& row) override {
        QString name, address, notes;
        row.GetFieldTextAt(0, name);
        row.GetFieldTextAt(1, address);
        row.GetFieldTextAt(2, notes);
        if (!address.isEmpty()) {
            indent(f.depth);
            m_buf += "\t\t<DT><A HREF=\"";
            escaped(address);
            m_buf += "\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">";
            escaped(name.isEmpty() ? QStringLiteral("Untitled") : name);
            m_buf += "</A>\r\n";
            if (!notes.isEmpty()) {
                indent(f.depth);
                m_buf += "\t\t\t<DD>";
                escaped(notes);
                m_buf += "\r\n";
            }
            spill();
        }
        return name + QStringLiteral(".url");
    }

    void LeaveFolder(const FolderVisit& f) override {
        indent(f.depth);
        m_buf += "\t</DL><p>\r\n";
        spill();
    }

    bool Failed() const { return m_failed; }
    void put(const QByteArray& bytes) {
        m_buf += bytes;
        spill();
    }
    void Flush() {
        if (!m_failed && !m_buf.isEmpty() && m_out.write(m_buf) != m_buf.size()) m_failed = true;
        m_buf.clear();   // keeps its capacity
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;

    void spill() {
        if (m_buf.size() >= kBlock) Flush();
    }
    void indent(int depth) { m_buf.append(qsizetype(4) * depth, ' '); }
    // & < > " escaped; CR LF, CR and LF all become CR LF.
    void escaped(const QString& text) {
        m_utf8 = text.toUtf8();
        const char* p = m_utf8.constData();
        const qsizetype n = m_utf8.size();
        qsizetype run = 0;   // the start of the bytes not written yet
        for (qsizetype i = 0; i < n; ++i) {
            const char c = p[i];
            if (c != '&' && c != '<' && c != '>' && c != '"' && c != '\r' && c != '\n') continue;
            m_buf.append(p + run, i - run);
            switch (c) {
            case '&': m_buf += "&amp;"; break;
            case '<': m_buf += "&lt;"; break;
            case '>': m_buf += "&gt;"; break;
            case '"': m_buf += "&quot;"; break;
            case '\r':
                if (i + 1 < n && p[i + 1] == '\n') ++i;
                m_buf += "\r\n";
                break;
            default: m_buf += "\r\n"; break;
            }
            run = i + 1;
        }
        m_buf.append(p + run, n - run);
    }

    QIODevice& m_out;
    QByteArray m_buf;
    QByteArray m_utf8;
    bool m_failed = false;
};

} // namespace

bool CExportNetscape::WriteTo(QIODevice& out) {
    CountTarget();
    CTabClassView* tree = GetTree();
    NetscapeWriter writer(out);
    writer.put(Lines(kHeader));
    bool done = false;
    if (tree && m_hTargetItem) {
        CFolderWalker walker(*this, writer);
        done = walker.Walk(m_hTargetItem);
    }
    writer.put(Lines(kClosing));   // also after Cancel
    writer.Flush();
    FlushProgress();
    if (writer.Failed()) SetError(WriteError());
    return done && !writer.Failed();
}
