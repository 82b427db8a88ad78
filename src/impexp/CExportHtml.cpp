/*
 * Builds one HTML page per folder of the target through a children-first walk in which this class
 * is its own visitor. The pages still being built sit in m_pages, innermost last. EnterFolder
 * numbers a page, links it from its parent's page and opens its file. BeginBookmarks and
 * EndBookmarks close the sub-folder table and pad the bookmark rows. LeaveFolder appends the
 * footer, then writes and commits the file. ExportPages resets the run state, prepares the fixed
 * blocks, walks, syncs the directory once and reports failures.
 */
#include "impexp/CExportHtml.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/HtmlText.h"
#include "platform/CCheckedFileWriter.h"
#include "platform/SettingsStore.h"
#include "views/CTabClassView.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
QString Escape(const QString& text) { return text.toHtmlEscaped(); }

// Joins the pieces as UTF-8 in order with nothing between them, so line ends come only from the
// pieces.
QString Lines(std::initializer_list<const char*> lines) {
    QString out;
    for (const char* l : lines) out += QString::fromUtf8(l);
    return out;
}
} // namespace

CExportHtml::CExportHtml() = default;
CExportHtml::~CExportHtml() = default;

// Read from the General/HomePage profile entry, falling back to the built-in address.
QString CExportHtml::MakerSite() {
    return platform::SettingsStore::instance().GetProfileString(QStringLiteral("General"), QStringLiteral("HomePage"),
                                                                QStringLiteral("http://www.pelorin.com/"));
}

QString CExportHtml::PageLabel(const QString& treeText) {
    return treeText.isEmpty() ? QStringLiteral("Untitled") : treeText;
}

// Page 0 is the target's own page; page 3, for example, becomes "3.htm", the same name FolderCell
// links to.
QString CExportHtml::PageFileName(long pageNumber) {
    return pageNumber == 0 ? QStringLiteral("index.htm") : QStringLiteral("%1.htm").arg(pageNumber);
}

QString CExportHtml::PageHead(const QString& label) {
    const QString l = Escape(label);
    // The title is read back from its one line (the help project's contents).
    const QString title = OneLine(label);
    return Lines({"<html>\n", "<head>\n", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n",
                  "\n", "<style type=\"text/css\">\n", "<!--\n",
                  "A:link{text-decoration:none;font-size:9pt; color: #0000FF}\n",
                  "A:visited{text-decoration:none;font-size:9pt; color: #BF0000}\n",
                  "A:active{text-decoration:none;font-size:9t; color: #0000FF}\n",
                  "A:hover{text-decoration: underline; font-size:9pt; color: #FF0000}\n",
                  "body,table{font-size:9pt}tr,td{font-size:9pt}\n",
                  "tr { line-height: normal}table { line-height: normal}.tb {  line-height: 1px}\n", "-->\n",
                  "</style>\n", "\n", "<title>精彩网址导航-"}) +
           Escape(title) +
           Lines({"</title>\n", "\n", "</head>\n", "\n", "<body bgcolor=\"#E1E1E1\" topmargin=\"8\">\n",
                  "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" bgcolor=\"#9EE0B9\" "
                  "bordercolorlight=\"#000000\" bordercolordark=\"#FFFFFF\">\n",
                  "  <tr>\n",
                  "    <td width=\"100%\" align=\"center\" colspan=\"5\"><strong><span style=\"font-size: 16pt; "
                  "font-family: MS Sans Serif\">"}) +
           l + QStringLiteral("</td>\n  </tr>\n");
}

// The label is trimmed before it is escaped, and the link target is built from the number the same
// way PageFileName builds it for any page above 0.
QString CExportHtml::FolderCell(long pageNumber, const QString& label) {
    return QStringLiteral("<td width=\"20%\" align=\"center\"><a href=\"%1.htm\"  target=\"_self\">%2</a></td>\n")
        .arg(pageNumber)
        .arg(Escape(label.trimmed()));
}

// Pads a row out to five cells: a row with 2 cells gets 3 blank ones, and a row with 5 or more
// gets none.
QString CExportHtml::EmptyCells(int cellsInRow) {
    QString out;
    for (int i = cellsInRow; i < 5; ++i) out += QStringLiteral("<td width=\"20%\" align=\"center\"> </td>\n");
    return out;
}

// Ends the sub-folder table and opens the nested table that takes the bookmark cells; PageFooter
// closes both.
QString CExportHtml::HotlistBlock() {
    return Lines({"</table>\n", "<table border=\"0\" width=\"100%\" cellspacing=\"0\">\n", "  <tr>\n",
                  "    <td width=\"100%\" height=\"10\"></td>\n", "  </tr>\n", "  <tr>\n",
                  "    <td width=\"100%\" align=\"center\"><strong><span style=\"font-size: 16pt; font-family: MS Sans "
                  "Serif\">URL hotlist</td>\n",
                  "  </tr>\n", "  <tr>\n", "    <td width=\"100%\" height=\"10\"></td>\n", "  </tr>\n", "  <tr>\n",
                  "    <td width=\"100%\">\n",
                  "    <table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" bgcolor=\"#D9E9EA\" >"});
}

// Closes the bookmark table and the outer table, then adds the credit line linking to the escaped
// MakerSite address.
QString CExportHtml::PageFooter() {
    return Lines({"   </table>\n", "    </td>\n", "  </tr>\n", "</table>\n",
                  "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" >\n", "  <tr>\n",
                  "  \t<td width=\"100%\" colspan=\"3\" height=\"10\"></td>\n", "  </tr>\n", "  <tr>\n",
                  "    <td width=\"100%\" align=\"center\"><em><strong><font color=\"#3C4F47\">－－－this HTML file is "
                  "created by“"}) +
           QStringLiteral("<a href=\"%1\">Tavlex</a>").arg(Escape(MakerSite())) +
           Lines({"”automatically－－－</font></strong></em></td>\n", "  </tr>\n", "</table>\n", "</body>\n", "</html>"});
}

namespace {
// The space and the ASCII controls from tab through carriage return (9 to 13).
bool HtmlAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The UTF-8 text less the leading and trailing white space QString::trimmed
// drops. Blanks at the ends are ASCII in nearly every text; a text that
// starts or ends with any other character goes the string's way.
QByteArrayView HtmlTrimmedUtf8(QByteArrayView text, QByteArray& scratch) {
    qsizetype from = 0, to = text.size();
    while (from < to && HtmlAsciiBlank(text[from])) ++from;
    while (to > from && HtmlAsciiBlank(text[to - 1])) --to;
    // For example, "  ab\n" becomes a view on "ab" with no copy. When an end byte left after
    // trimming is 0x80 or above, the text may begin or end with a non-ASCII blank. It is then
    // decoded, trimmed as a QString and stored in scratch, and the returned view points into
    // scratch, so the caller must keep scratch alive.
    if (from == to || (uchar(text[from]) < 0x80 && uchar(text[to - 1]) < 0x80)) return text.sliced(from, to - from);
    scratch = QString::fromUtf8(text.sliced(from, to - from)).trimmed().toUtf8();
    return scratch;
}

} // namespace

// A row opens only when the count is a multiple of five, which means 0, because CloseCell resets
// the count at five.
void CExportHtml::OpenCell(QByteArray& text, int cellsInRow) {
    if (cellsInRow % 5 == 0) text.append("  <tr>\r\n");
}

// Counts the cell just added; the fifth one closes the row and sets the count back to 0.
void CExportHtml::CloseCell(QByteArray& text, int& cellsInRow) {
    if (++cellsInRow == 5) {
        text.append("  </tr>\r\n");
        cellsInRow = 0;
    }
}

void CExportHtml::AddEmptyCells(QByteArray& text, int cellsInRow) const {
    // Appends the one prepared blank cell 5 - cellsInRow times, so a row of 2 gets 3 more.
    for (int i = cellsInRow; i < 5; ++i) text.append(m_emptyCell);
}

QString CExportHtml::DirPath(const QString& fileName) const { return QDir(m_strPath).filePath(fileName); }

// Only these two columns are requested, and BookmarkUtf8 reads them as cells 0 and 1 in this
// order.
QStringList CExportHtml::BookmarkColumns() const { return {QStringLiteral("url_name"), QStringLiteral("url_address")}; }

// The target (depth 0) keeps number 0 and index.htm. Each deeper folder takes the next number in
// the order the folders are entered, so the first sub-folder is 1.htm and its own first sub-folder
// is 2.htm.
bool CExportHtml::EnterFolder(const FolderVisit& folder) {
    long number = 0;
    if (folder.depth > 0) {
        number = ++m_lPageCounter;
        // The link stands in the parent's page even when this page cannot be written.
        if (!m_pages.empty()) {
            Page& parent = m_pages.back();
            OpenCell(parent.text, parent.folderCells);
            parent.text.append(CrlfUtf8(FolderCell(number, folder.label)));
            CloseCell(parent.text, parent.folderCells);
        }
    }
    Page page;
    page.name = PageFileName(number);
    // Each page replaces the earlier one only once it is written whole.
    page.file = std::make_unique<platform::CCheckedFileWriter>(DirPath(page.name));
    // The page is not pushed, so no later call writes into it, and its name is recorded as failed.
    if (m_strPath.isEmpty() || !page.file->Open()) {
        NotePageFailure(page);
        return false;
    }
    // The page starts with its head; sub-folder link cells follow as its children are entered.
    page.text = CrlfUtf8(PageHead(PageLabel(folder.label)));
    m_pages.push_back(std::move(page));
    return true;
}

// Runs at most once per page: it pads and closes the last row of sub-folder links, then opens the
// bookmark table.
void CExportHtml::CloseFolderPart(Page& page) {
    if (page.hotlist) return;
    AddEmptyCells(page.text, page.folderCells);
    page.text.append("  </tr>\r\n");
    page.text.append(m_hotlist);
    page.hotlist = true;
}

void CExportHtml::BeginBookmarks(const FolderVisit&) {
    if (!m_pages.empty()) CloseFolderPart(m_pages.back());
}

void CExportHtml::AddBookmarkCell(QByteArrayView address, QByteArrayView name) {
    if (m_pages.empty()) return;
    Page& page = m_pages.back();
    // These scratch arrays must outlive a and n, which may point into them.
    QByteArray addressScratch, nameScratch;
    const QByteArrayView a = HtmlTrimmedUtf8(address, addressScratch);
    QByteArrayView n = HtmlTrimmedUtf8(name, nameScratch);
    // A bookmark with an address but no name shows "Untitled"; one with neither still gets an
    // empty cell.
    if (n.isEmpty() && !a.isEmpty()) n = "Untitled";
    QByteArray& text = page.text;
    OpenCell(text, page.urlCells);
    text.append("<td width=\"20%\" align=\"center\"><a href=\"");
    AppendHtmlEscapedCrlf(text, a);
    text.append("\"  target=\"_blank\">");
    AppendHtmlEscapedCrlf(text, n);
    text.append("</a></td>\r\n");
    CloseCell(text, page.urlCells);
}

// Reads the two columns by name, converts them to UTF-8 and then goes the same way as
// BookmarkUtf8.
QString CExportHtml::Bookmark(const FolderVisit&, CQDDBRecordset& row) {
    QString name, address;
    row.GetFieldText(QStringLiteral("url_name"), name);
    row.GetFieldText(QStringLiteral("url_address"), address);
    AddBookmarkCell(address.toUtf8(), name.toUtf8());
    return name + QStringLiteral(".url");
}

QString CExportHtml::BookmarkUtf8(const FolderVisit&, const Utf8Row& row) {
    const QByteArrayView name = row.Cell(0);
    AddBookmarkCell(row.Cell(1), name);
    return BookmarkProgressText(name);
}

void CExportHtml::EndBookmarks(const FolderVisit&, bool ran) {
    if (m_pages.empty()) return;
    Page& page = m_pages.back();
    // CloseFolderPart runs even for a folder without bookmarks, so the bookmark table is always
    // open for the footer to close; padding is added only when the bookmark part ran.
    CloseFolderPart(page);
    if (ran) AddEmptyCells(page.text, page.urlCells);
}

void CExportHtml::LeaveFolder(const FolderVisit& folder) {
    if (m_pages.empty()) return;
    // The page is taken off m_pages before it is written, so its parent is back() again for the
    // rest of the walk.
    Page page = std::move(m_pages.back());
    m_pages.pop_back();
    CloseFolderPart(page);
    page.text.append(m_footer);
    // One sync for every page at the end of the run.
    const bool written = page.file->Write(page.text) && page.file->Commit(false);
    if (!written) NotePageFailure(page);
    else if (folder.depth == 0) m_bIndexWritten = true;
}

bool CExportHtml::ExportPages() {
    // State is reset first, so each run starts at page 0 with no failures carried over from the
    // last one.
    m_lPageCounter = 0;
    m_pages.clear();
    m_failedPages.clear();
    m_strPageFailure.clear();
    m_bIndexWritten = false;
    // A single blank cell (5 - 4 = 1), appended as many times as a row needs.
    m_emptyCell = CrlfUtf8(EmptyCells(4));
    m_hotlist = CrlfUtf8(HotlistBlock());
    m_footer = CrlfUtf8(PageFooter());
    const QString refusal = platform::NotFolderRefusal(m_strPath);
    if (!refusal.isEmpty()) {
        SetError(refusal);
        return false;
    }
    CTabClassView* tree = GetTree();
    if (!tree || !m_hTargetItem) return false;
    CountTarget();
    platform::CFileSystemSync sync(m_strPath);
    // The walk's own result is not used: success depends only on whether index.htm was written.
    CFolderWalker(*this, *this).Walk(m_hTargetItem);
    // A walk stopped inside a folder leaves no page open.
    while (!m_pages.empty()) m_pages.pop_back();
    FlushProgress();
    QString syncFailure;
    bool synced = true;
    // The one sync may take seconds after many pages: beside the window's thread.
    if (m_bIndexWritten) RunAside([&] { synced = sync.Sync(&syncFailure); });
    if (!synced) {
        SetError(QStringLiteral("The pages written into %1 may not have reached the disk: %2.")
                     .arg(QDir::toNativeSeparators(m_strPath), syncFailure));
        return false;
    }
    // The first system reason, if there is one, is added on its own line to whichever error
    // follows.
    const QString why = m_strPageFailure.isEmpty() ? QString() : QStringLiteral("\n") + m_strPageFailure;
    if (!m_bIndexWritten) {
        SetError(QStringLiteral("Failed to create the file %1!").arg(QDir::toNativeSeparators(DirPath(PageFileName(0)))) +
                 why);
        return false;
    }
    // Some pages failed but index.htm was written, so the error is set and the run still returns
    // true.
    if (!m_failedPages.isEmpty())
        SetError(QStringLiteral("These pages could not be written:\n%1").arg(m_failedPages.join(QStringLiteral(", "))) +
                 why);
    return true;
}

void CExportHtml::NotePageFailure(const Page& page) {
    // Every failure adds the page's name, but only the first reason from a writer that itself
    // reports failure is kept.
    m_failedPages << page.name;
    if (m_strPageFailure.isEmpty() && page.file && page.file->Failed()) m_strPageFailure = page.file->Reason();
}

bool CExportHtml::Run() { return ExportPages(); }
