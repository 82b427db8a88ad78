#include "impexp/CExportNetscape.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/HtmlText.h"
#include "impexp/IFolderVisitor.h"
#include "views/CTabClassView.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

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
    explicit NetscapeWriter(QIODevice& out) : m_out(out) {
        m_buf.resize(kBlock + 4096);
        m_at = m_buf.data();
        m_end = m_at + m_buf.size();
    }
    ~NetscapeWriter() override { Flush(); }

    bool EnterFolder(const FolderVisit& f) override {
        indent(f.depth);
        literal("<DT><H3 FOLDER  ADD_DATE=\"0\">");
        escaped(f.label.isEmpty() ? QStringLiteral("Untitled") : f.label);
        literal("</H3>\r\n");
        indent(f.depth);
        literal("\t<DL><p>\r\n");
        spill();
        return true;
    }

    QString Bookmark(const FolderVisit& f, CQDDBRecordset& row) override {
        QString name, address, notes;
        row.GetFieldTextAt(0, name);
        row.GetFieldTextAt(1, address);
        row.GetFieldTextAt(2, notes);
        writeBookmark(f.depth, name.toUtf8(), address.toUtf8(), notes.toUtf8());
        return name + QStringLiteral(".url");
    }

    bool TakesUtf8Rows() const override { return true; }
    QString BookmarkUtf8(const FolderVisit& f, const Utf8Row& row) override {
        const QByteArrayView name = row.Cell(0);
        writeBookmark(f.depth, name, row.Cell(1), row.Cell(2));
        return BookmarkProgressText(name);
    }

    void LeaveFolder(const FolderVisit& f) override {
        indent(f.depth);
        literal("\t</DL><p>\r\n");
        spill();
    }

    bool Failed() const { return m_failed; }
    void put(const QByteArray& bytes) {
        append(bytes.constData(), bytes.size());
        spill();
    }
    void Flush() {
        const qsizetype n = m_at - m_buf.constData();
        if (!m_failed && n > 0 && m_out.write(m_buf.constData(), n) != n) m_failed = true;
        m_at = m_buf.data();   // the buffer is kept for the next block
    }

private:
    static constexpr qsizetype kBlock = 256 * 1024;

    void spill() {
        if (m_at - m_buf.constData() >= kBlock) Flush();
    }
    // Room for n more bytes at m_at.
    void room(qsizetype n) {
        if (m_end - m_at >= n) return;
        const qsizetype used = m_at - m_buf.constData();
        m_buf.resize(std::max(2 * m_buf.size(), used + n));
        m_at = m_buf.data() + used;
        m_end = m_buf.data() + m_buf.size();
    }
    void append(const char* p, qsizetype n) {
        if (n <= 0) return;
        room(n);
        std::memcpy(m_at, p, size_t(n));
        m_at += n;
    }
    template <size_t N> void literal(const char (&text)[N]) { append(text, qsizetype(N - 1)); }
    void indent(int depth) {
        const qsizetype n = qsizetype(4) * depth;
        room(n);
        std::memset(m_at, ' ', size_t(n));
        m_at += n;
    }
    void writeBookmark(int depth, QByteArrayView name, QByteArrayView address, QByteArrayView notes) {
        if (address.isEmpty()) return;
        indent(depth);
        literal("\t\t<DT><A HREF=\"");
        escaped(address);
        literal("\" ADD_DATE=\"0\" LAST_VISIT=\"0\" LAST_MODIFIED=\"0\">");
        escaped(name.isEmpty() ? QByteArrayView("Untitled") : name);
        literal("</A>\r\n");
        if (!notes.isEmpty()) {
            indent(depth);
            literal("\t\t\t<DD>");
            escaped(notes);
            literal("\r\n");
        }
        spill();
    }
    void escaped(const QString& text) { escaped(QByteArrayView(text.toUtf8())); }
    // & < > " escaped; CR LF, CR and LF all become CR LF.
    void escaped(QByteArrayView text) {
        PutHtmlEscapedCrlf(text, [this](const char* p, qsizetype n) { append(p, n); });
    }

    QIODevice& m_out;
    QByteArray m_buf;         // its first bytes, up to m_at, wait for the device
    char* m_at = nullptr;
    char* m_end = nullptr;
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
