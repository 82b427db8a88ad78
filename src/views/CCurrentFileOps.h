#pragma once
// The operations on the current bookmark file as a whole: closing it,
// counting changes, the modification-password gate, the read-only test and
// switch, the label-editing switch and sending the file by mail. Works on
// the folder tree's open files and its one connection.

#include <QString>

#include <functional>

class CKVDBTreeView;

class CCurrentFileOps {
public:
    explicit CCurrentFileOps(CKVDBTreeView& tree) : m_tree(tree) {}

    bool CloseCurFile();
    // Adds count to the file's modification counter, in one statement, and
    // takes the counter as the file then holds it.
    void IncModifyTimes(long count = 1);
    // Takes the counter as the file holds it, for work that counted its
    // changes in the file itself (the bulk edits count with each batch).
    void ReadModifyTimes();
    bool CheckModifyPassword();
    bool IsCurFileReadOnly();
    void SetFileReadOnly(bool readOnly);
    // Switches in-place label editing by the read-only state of the file.
    void UpdateLabelEditing();
    bool SendFile();
    // Send's copies wait in folders of their own ("tavlex-send-*" in the
    // temporary folder) for the mail program, which may read them any time
    // after its window opened. Removes this user's that are older than
    // olderThanSecs; runs at each Send and at exit. Returns how many went.
    static int RemoveOldSendCopies(qint64 olderThanSecs = kSendCopyLifeSecs);
    static constexpr qint64 kSendCopyLifeSecs = 24 * 60 * 60;
    static constexpr const char* kSendFolderPrefix = "tavlex-send-";

    // The user name written into last_modifier when a file closes.
    void SetUserName(const QString& name) { m_userName = name; }
    // Opens the mail window with the file attached; unset: mail is not available.
    void SetMailSender(std::function<bool(const QString& path)> sender) { m_sendMail = std::move(sender); }

private:
    bool reopen();

    CKVDBTreeView& m_tree;
    QString m_userName;
    std::function<bool(const QString&)> m_sendMail;
};
