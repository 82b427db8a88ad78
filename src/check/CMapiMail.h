#pragma once
// One mail, built and sent once. With MAPI_DIALOG the desktop's mail window
// opens through xdg-email for the user to complete, never waited for;
// without it the mail is sent silently through "sendmail -t -i" (by the
// checks' threads).

#include <QString>
#include <QStringList>

#include <vector>

class CMapiMail {
public:
    enum : unsigned long { MAPI_LOGON_UI = 0x1, MAPI_NEW_SESSION = 0x2, MAPI_SILENT = 0x4, MAPI_DIALOG = 0x8 };
    enum : int {
        kErrNoMailSupport = 1, kErrInvalidMailSupport = 2, kErrNoRecipientRoom = 3,
        kErrNoCcRoom = 4, kErrNoAttachmentRoom = 5
    };

    CMapiMail();
    virtual ~CMapiMail();
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;

    bool AddRecipient(const QString& name);
    bool AddCcRecipient(const QString& name);
    bool AddAttachment(const QString& path, const QString& displayName);
    void SetSubject(const QString& text);
    void SetBody(const QString& text);
    bool Send(unsigned long flags);
    int TakeLastError();

    static bool IsMailAvailable();
    // A mail window's program runs on after Send (Send returns once it is
    // started); how many have not ended yet.
    static int GetMailWindowsRunning();
    // Where the mail programs are looked for; empty (the default) means the
    // PATH, then /usr/sbin and /usr/lib for sendmail.
    static void SetProgramSearchPath(const QStringList& dirs);

    // The full message handed to sendmail (headers and MIME body); empty
    // when an attachment cannot be read.
    QByteArray ComposeMessage() const;

private:
    struct Attachment {
        QString path;
        QString displayName;
    };
    bool SendWithDialog();
    bool SendSilently();
    void Fail(const QString& text);

    QStringList m_to;
    QStringList m_cc;
    std::vector<Attachment> m_files;
    QString m_subject;
    QString m_note;
    QString m_xdgEmail;     // the programs found when the mail was made
    QString m_sendmail;
    int m_lastError = 0;
};
