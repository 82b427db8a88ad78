/*
 * Shows and writes the current bookmark file's properties. ShowFileProperties refuses while the
 * file is held or the modification password fails. It then gathers disk facts into a status
 * record, reads the file's tx_file row and its five counts into an info record, and runs the sheet
 * modally. The sheet copies both records onto its pages with RecordToPages and copies them back
 * with PagesToRecord, but only after OnSheetOK's password checks pass. After OK, only the changed
 * fields go out in one file write, and the change is counted. ReadOnlyRestore puts back a
 * read-only attribute that was cleared for the edit whenever the command leaves early.
 */
#include "views/CFilePropSheet.h"

#include "db/CQDDBConnect.h"
#include "db/CQDDBRecordset.h"
#include "db/CQDDBRowEditor.h"
#include "db/TxValueConv.h"
#include "platform/MessageSeam.h"
#include "uikit/CKVPropShtCtrl.h"
#include "uikit/ControlIds.h"
#include "util/CFileEntry.h"
#include "util/DialogUtil.h"
#include "util/MakeMD5Text.h"
#include "views/CPgFilePropAuthor.h"
#include "views/CPgFilePropGeneral.h"
#include "views/CPgFilePropSecurity.h"
#include "views/CPgFilePropStatics.h"
#include "views/CPgFilePropSummary.h"
#include "views/CTabClassView.h"
#include "views/ReadBesideWindow.h"

#include <QLineEdit>

#include <algorithm>
#include <iterator>

namespace {

// The five counts of the statistics page in one pass over the bookmarks,
// read beside the window; false when they could not be read.
bool ReadFilePropCounts(const QString& path, FileInfoRecord& info, QString* cancelled) {
    // Summing a comparison counts the rows where it holds; coalesce turns the NULL that sum gives
    // on an empty tx_url into 0. Example: 3 bookmarks, 2 marked valid, gives 3 and 2. The folder
    // count comes from the tx_type subquery.
    return ReadBesideWindow(path, [&info](CQDDBConnect& own) {
        CQDDBRecordset rs(&own);
        if (!rs.Open(QStringLiteral("select count(*), coalesce(sum(url_isvalid = 'Y'), 0), "
                                    "coalesce(sum(url_isupdated = 'Y'), 0), coalesce(sum(url_isduplicated = 'Y'), 0), "
                                    "(select count(*) from tx_type) from tx_url")) ||
            rs.IsEOF())
            return false;
        // Columns 0 to 4 are the bookmark, valid, updated, duplicated and folder counts. The &&
        // stops at the first failed read, leaving the later counts untouched.
        return rs.GetFieldLongAt(0, info.lUrlCount) && rs.GetFieldLongAt(1, info.lValidCount) &&
               rs.GetFieldLongAt(2, info.lUpdatedCount) && rs.GetFieldLongAt(3, info.lDuplicatedCount) &&
               rs.GetFieldLongAt(4, info.lFolderCount);
    }, cancelled);
}

// An invalid time gives an empty string; a valid one is shown in local time, year first, on a
// 24-hour clock.
QString TimeText(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Puts the file's read-only attribute back as it was, unless the command
// applied the user's choice.
class ReadOnlyRestore {
public:
    ReadOnlyRestore(CTabClassView& tree, bool wasReadOnly) : m_tree(tree), m_was(wasReadOnly) {}
    // Runs on every return after the attribute was cleared, and sets read-only again only if it
    // was cleared and Done was not called.
    ~ReadOnlyRestore() {
        if (!m_done && m_was) m_tree.SetFileReadOnly(true);
    }
    void Done() { m_done = true; }

private:
    CTabClassView& m_tree;
    bool m_was;
    bool m_done = false;
};

} // namespace

CFilePropSheet::CFilePropSheet(QWidget* parent) : CPropHostDlg(parent) {}

CFilePropSheet::~CFilePropSheet() = default;

bool CFilePropSheet::OnInitDialog() {
    // The order of AddPage fixes the page indexes: Security, added fifth, is index 4, which
    // OnSheetOK activates.
    m_pGeneral = new CPgFilePropGeneral;
    m_pSummary = new CPgFilePropSummary;
    m_pStatics = new CPgFilePropStatics;
    m_pAuthor = new CPgFilePropAuthor;
    m_pSecurity = new CPgFilePropSecurity;
    for (uikit::CKVPropteryPage* p : std::initializer_list<uikit::CKVPropteryPage*>{m_pGeneral, m_pSummary, m_pStatics,
                                                                                 m_pAuthor, m_pSecurity})
        AddPage(p);
    SetTitle(QStringLiteral("File property"));
    // The base init runs first; every page is activated before RecordToPages, which ends by
    // pushing the fields to the pages with UpdateAllPages(false).
    if (!CPropHostDlg::OnInitDialog()) return false;
    ActivateAllPages();
    RecordToPages();
    return true;
}

void CFilePropSheet::RecordToPages() {
    const FileInfoRecord& r = m_fileInfo;
    const FileStatusRecord& s = m_fileStatus;
    m_pGeneral->m_bCompressed = YNToBool(r.is_compress);
    m_pGeneral->m_bEncrypted = YNToBool(r.is_ecrypt);
    m_pGeneral->m_bReadOnly = s.bReadOnly;
    m_pGeneral->m_strFileName = s.strFileName;
    m_pGeneral->m_strFullPath = s.strFullPath;
    m_pGeneral->m_strSize = s.strSize;
    m_pGeneral->m_strCreationTime = s.strCreationTime;
    m_pGeneral->m_strLastWriteTime = s.strLastWriteTime;
    m_pGeneral->m_strLastAccessTime = s.strLastAccessTime;
    m_pSummary->m_strTitle = r.file_title;
    m_pSummary->m_strTopic = r.file_subject;
    m_pSummary->m_strClass = r.file_class;
    m_pSummary->m_strNote = r.file_notes;
    m_pSummary->SetKeywords(r.file_keywords);
    m_pStatics->m_strLastModifier = r.last_modifier;
    m_pStatics->m_strModifyTimes = QString::number(r.modify_times);
    // The statistics page takes its counts in this order (folders, bookmarks, valid, updated,
    // duplicated), which differs from the query's column order; all five are copied.
    const long counts[5] = {r.lFolderCount, r.lUrlCount, r.lValidCount, r.lUpdatedCount, r.lDuplicatedCount};
    std::copy(std::begin(counts), std::end(counts), m_pStatics->m_lCounts);
    m_pAuthor->m_strName = r.user_name;
    m_pAuthor->m_strCompany = r.user_company;
    m_pAuthor->m_strAddress = r.user_address;
    m_pAuthor->m_strNote = r.user_info;
    m_pSecurity->m_bNeedOpenPwd = YNToBool(r.is_need_openpwd);
    m_pSecurity->m_bNeedModifyPwd = YNToBool(r.is_need_modpwd);
    // The password edits always open empty; the stored digests are never shown.
    m_pSecurity->m_strOpenPwd.clear();
    m_pSecurity->m_strModifyPwd.clear();
    UpdateAllPages(false);
}

void CFilePropSheet::PagesToRecord() {
    FileInfoRecord& r = m_fileInfo;
    FileStatusRecord& s = m_fileStatus;
    r.is_compress = BoolToYN(m_pGeneral->m_bCompressed);
    r.is_ecrypt = BoolToYN(m_pGeneral->m_bEncrypted);
    s.bReadOnly = m_pGeneral->m_bReadOnly != 0;
    s.strFileName = m_pGeneral->m_strFileName;
    s.strFullPath = m_pGeneral->m_strFullPath;
    s.strSize = m_pGeneral->m_strSize;
    s.strCreationTime = m_pGeneral->m_strCreationTime;
    s.strLastWriteTime = m_pGeneral->m_strLastWriteTime;
    s.strLastAccessTime = m_pGeneral->m_strLastAccessTime;
    r.file_title = m_pSummary->m_strTitle;
    r.file_class = m_pSummary->m_strClass;
    r.file_subject = m_pSummary->m_strTopic;
    r.file_notes = m_pSummary->m_strNote;
    r.file_keywords = m_pSummary->GetKeywords();
    r.last_modifier = m_pStatics->m_strLastModifier;
    // Trimmed first, so "  12 " gives 12; an empty field gives 0, and text that is not a number
    // also gives 0 through toLong.
    const QString times = m_pStatics->m_strModifyTimes.trimmed();
    r.modify_times = times.isEmpty() ? 0 : times.toLong();
    r.user_name = m_pAuthor->m_strName;
    r.user_company = m_pAuthor->m_strCompany;
    r.user_address = m_pAuthor->m_strAddress;
    r.user_info = m_pAuthor->m_strNote;
    r.is_need_modpwd = BoolToYN(m_pSecurity->m_bNeedModifyPwd);
    r.is_need_openpwd = BoolToYN(m_pSecurity->m_bNeedOpenPwd);
    // An empty edit keeps the stored digest; no password is stored in clear.
    if (!m_pSecurity->m_strModifyPwd.isEmpty()) r.modify_pwd = MakePasswordDigest(m_pSecurity->m_strModifyPwd);
    if (!m_pSecurity->m_strOpenPwd.isEmpty()) r.open_pwd = MakePasswordDigest(m_pSecurity->m_strOpenPwd);
}

bool CFilePropSheet::OnSheetOK() {
    // Pulls the controls into the page fields; if that fails, the sheet stays open.
    if (!UpdateAllPages(true)) return false;
    // A switch turned on without any password would lock the owner out.
    const struct {
        int need;
        const QString& typed;
        const QString& stored;
        int editId;
        const char* message;
    } checks[] = {{m_pSecurity->m_bNeedOpenPwd, m_pSecurity->m_strOpenPwd, m_fileInfo.open_pwd,
                   CPgFilePropSecurity::IDC_OPEN_PWD, "Please enter the open password."},
                  {m_pSecurity->m_bNeedModifyPwd, m_pSecurity->m_strModifyPwd, m_fileInfo.modify_pwd,
                   CPgFilePropSecurity::IDC_MODIFY_PWD, "Please enter the modification password."}};
    // A switch passes if it is off, if a password was typed, or if a digest is already stored.
    // Otherwise the Security page is shown, the message appears, its edit gets focus and the sheet
    // stays open. The open password is checked before the modification password.
    for (const auto& c : checks) {
        if (!c.need || !c.typed.isEmpty() || !c.stored.isEmpty()) continue;
        Sheet()->SetActivePage(4);
        platform::TxMessageBox(QString::fromLatin1(c.message), QStringLiteral("Tavlex"), platform::MB_OK, this);
        if (QWidget* edit = uikit::FindCtrl(m_pSecurity, c.editId)) edit->setFocus();
        return false;
    }
    // The records change only once every check has passed, so a refused OK leaves m_fileInfo as it
    // was.
    PagesToRecord();
    return CPropHostDlg::OnSheetOK();
}

bool CFilePropSheet::ShowFileProperties(CTabClassView& tree) {
    // Also on a read-only file (the sheet is where it is made writable), never while a task holds it.
    if (tree.TellIfCurFileHeld() || !tree.CheckModifyPassword()) return false;
    const QString path = tree.GetCurFilePath();
    // Both a path and an open connection are needed; without either, nothing is shown.
    if (path.isEmpty() || !tree.GetConnection()) return false;
    CFileEntry entry;
    entry.SetFromPath(path, 0);
    FileStatusRecord status;
    status.strLastAccessTime = TimeText(entry.GetLastAccessTime());
    status.strCreationTime = TimeText(entry.GetCreationTime());
    status.strFileName = entry.GetFileName();
    status.strLastWriteTime = TimeText(entry.GetLastWriteTime());
    status.strFullPath = entry.GetPath();
    status.strSize = FileStatusRecord::FormatSize(entry.GetSize());
    status.bReadOnly = entry.IsReadOnly();

    // Cleared so that the row can be written; put back on every way out. A
    // file another program replaced, removed or moved is left alone: the
    // sheet shows what the window has, and OK says once why nothing is written.
    const CBookmarkFile* file = tree.GetCurBookmarkFile();
    const bool gone = file && file->GetFileFate() != CBookmarkFile::FileSame;
    // Example: a read-only file unchanged on disk gives clear true, so the attribute is lifted now
    // and put back by restore unless the command finishes. A replaced file gives clear false and
    // is never touched.
    const bool clear = status.bReadOnly && !gone;
    ReadOnlyRestore restore(tree, clear);
    if (clear) tree.SetFileReadOnly(false);

    FileInfoRecord info;
    // The file's row is the tx_file row with file_id 1, the same key opened below.
    info.file_id = 1;
    {
        // Another program's hold is waited for with the window answering, not in the engine's busy wait.
        CBookmarkFile::ReadScope read(tree.GetCurBookmarkFile());
        // A read cancelled by the user ends with a warning; any other read failure ends with the
        // error box below.
        if (!read && read.cancelled()) {
            platform::TxMessageBox(read.why() + QStringLiteral("\n\nThe file's properties were not read."),
                                   QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, &tree);
            return false;
        }
        CQDDBRowEditor row;
        if (!read || !row.Open(QStringLiteral("tx_file"), QStringLiteral("file_id"), 1, read.connection())) {
            ShowErrorBox(QStringLiteral("Failed to update file property!"));
            return false;
        }
        // info keeps the row exactly as read; after OK it is the base that WriteChangesOverRow
        // compares the edited record against.
        info.ReadRow(row);
    }
    QString cancelled;
    // If the one-pass count fails without being cancelled, the tree's own counts are used instead.
    // If that read scope also fails, the counts stay as ReadRow left them.
    if (!ReadFilePropCounts(path, info, &cancelled)) {
        if (!cancelled.isEmpty()) {
            platform::TxMessageBox(cancelled + QStringLiteral("\n\nThe file's properties were not read."),
                                   QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING, &tree);
            return false;
        }
        CBookmarkFile::ReadScope read(tree.GetCurBookmarkFile());
        if (read) {
            info.lUrlCount = tree.GetUrlCount();
            info.lFolderCount = tree.GetFolderCount();
            info.lValidCount = tree.GetValidUrlCount();
            info.lUpdatedCount = tree.GetUpdatedUrlCount();
            info.lDuplicatedCount = tree.GetDuplicatedUrlCount();
        }
    }

    CFilePropSheet sheet(tree.window());
    sheet.m_fileInfo = info;
    sheet.m_fileStatus = status;
    // Cancel returns false, and restore puts the read-only attribute back.
    if (sheet.DoModal() != platform::IDOK) return false;

    const FileInfoRecord& w = sheet.m_fileInfo;
    // Only what the user changed, over the row as it is by then, in the file's one write.
    if (!tree.BeginCurFileWrite(QStringLiteral("The file's properties"))) return false;
    const bool written = w.WriteChangesOverRow(tree.GetConnection(), info);
    // The change is counted while the file can still be written, in the same write.
    if (written) tree.IncModifyTimes();
    // EndCurFileWrite gets whether the row was written, and the message to show if the write
    // failed.
    if (!tree.EndCurFileWrite(written, QStringLiteral("Failed to update file property!"))) return false;
    // The user who set a modification password here is not asked for it again.
    if (w.modify_pwd != info.modify_pwd && !w.modify_pwd.isEmpty())
        if (CBookmarkFile* file = tree.GetCurBookmarkFile()) file->AcceptModifyPassword(w.modify_pwd);
    // The file node's title is set from the sheet's title even when it was not changed.
    tree.SetFileNodeTitle(tree.GetCurFileIndex(), w.file_title);
    // Done comes before the user's choice is applied, so the destructor does not undo it. Example:
    // the file was read-only and the user unchecked read-only, so the attribute stays cleared; if
    // the box was left checked, it is set again on the next line.
    restore.Done();
    if (sheet.m_fileStatus.bReadOnly && !gone) tree.SetFileReadOnly(true);
    return true;
}
