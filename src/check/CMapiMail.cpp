/*
 * Sends a mail built from recipients, subject, body and attachments by running an external
 * program. xdg-email is used when the user is to see a mail window, and sendmail -t when the mail
 * goes out with no window. The constructor looks both programs up once, and Send picks the path by
 * the MAPI_DIALOG flag. The window path starts xdg-email without waiting for it and counts it in
 * g_mailWindowsRunning until the process ends. The silent path composes a MIME message itself,
 * writes it to sendmail's standard input and waits up to a minute. Failures are shown through
 * CUiPost message boxes, and some codes are kept for TakeLastError.
 */
#include "check/CMapiMail.h"

#include "check/CUiPost.h"

#include <QCoreApplication>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace {

// The longest wait, in milliseconds, for sendmail to end after the message has been written.
constexpr int kMailProgramWaitMs = 60000;
// Mail programs started with a mail window and not ended yet (the window's thread's).
int g_mailWindowsRunning = 0;

// A wait cursor while a mail goes out from the UI thread.
class WaitCursor {
public:
    // The cursor is changed only on the application's own thread, and only when the application is
    // a QGuiApplication.
    WaitCursor() : m_on(QCoreApplication::instance() && QThread::currentThread() == qApp->thread() &&
                        qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Restores only what the constructor set, keeping the override-cursor stack balanced.
    ~WaitCursor() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
private:
    bool m_on;
};

// A function-local static, so the list exists before its first use whatever the order of static
// initialization.
QStringList& searchPath() {
    static QStringList dirs;
    return dirs;
}

QString findProgram(const QString& name) {
    // A search path set with SetProgramSearchPath replaces PATH entirely, with no fallback.
    if (!searchPath().isEmpty())
        return QStandardPaths::findExecutable(name, searchPath());
    QString found = QStandardPaths::findExecutable(name);
    // When sendmail is not on PATH, /usr/sbin and /usr/lib are tried next.
    if (found.isEmpty() && name == QLatin1String("sendmail")) {
        const QStringList dirs{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")};
        found = QStandardPaths::findExecutable(name, dirs);
    }
    return found;
}

// A header value on one line: line breaks would start new headers.
QString oneLine(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QByteArray encodeHeaderText(const QString& text) {
    const QByteArray utf8 = oneLine(text).toUtf8();
    bool ascii = true;
    // Any byte at or above 0x80 marks the text as non-ASCII.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    if (ascii)
        return utf8;
    // Non-ASCII text becomes one Base64 encoded word; for example "é" (UTF-8 C3 A9) becomes
    // "=?UTF-8?B?w6k=?=".
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    // Base64 is split into lines of 76 characters. Example: 100 input bytes give 136 characters,
    // sent as lines of 76 and 60.
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + '\n';
    return out;
}

} // namespace

CMapiMail::CMapiMail()
    : m_xdgEmail(findProgram(QStringLiteral("xdg-email"))),
      m_sendmail(findProgram(QStringLiteral("sendmail"))) {
    // With neither program found, the user is told once here, and Send later fails without a
    // second message.
    if (m_xdgEmail.isEmpty() && m_sendmail.isEmpty()) {
        CUiPost::MessageBox(QStringLiteral("Unable to load mail system support."));
        m_lastError = kErrNoMailSupport;
    }
}

CMapiMail::~CMapiMail() = default;

// Names are stored as given; empty ones are skipped only by the window path.
bool CMapiMail::AddRecipient(const QString& name) {
    m_to.append(name);
    return true;
}

bool CMapiMail::AddCcRecipient(const QString& name) {
    m_cc.append(name);
    return true;
}

bool CMapiMail::AddAttachment(const QString& path, const QString& displayName) {
    m_files.push_back({path, displayName});
    return true;
}

void CMapiMail::SetSubject(const QString& text) { m_subject = text; }
void CMapiMail::SetBody(const QString& text) { m_note = text; }

int CMapiMail::TakeLastError() {
    // Reading clears the code, so each error is reported once.
    int e = m_lastError;
    m_lastError = 0;
    return e;
}

bool CMapiMail::IsMailAvailable() {
    // Looked up once per process, so a later SetProgramSearchPath does not change the answer.
    static const bool available =
        !findProgram(QStringLiteral("xdg-email")).isEmpty() || !findProgram(QStringLiteral("sendmail")).isEmpty();
    return available;
}

void CMapiMail::SetProgramSearchPath(const QStringList& dirs) { searchPath() = dirs; }

void CMapiMail::Fail(const QString& text) { CUiPost::MessageBox(text); }

bool CMapiMail::Send(unsigned long flags) {
    if (m_xdgEmail.isEmpty() && m_sendmail.isEmpty())
        return false;   // already told when the mail was made
    // MAPI_DIALOG chooses the xdg-email window; otherwise sendmail sends with no window.
    return (flags & MAPI_DIALOG) ? SendWithDialog() : SendSilently();
}

bool CMapiMail::SendWithDialog() {
    if (m_xdgEmail.isEmpty()) {
        m_lastError = kErrInvalidMailSupport;
        Fail(QStringLiteral("Mail system DLL is invalid."));
        return false;
    }
    // Our arguments are UTF-8 whatever the locale says.
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& cc : m_cc)
        if (!cc.isEmpty())
            args << QStringLiteral("--cc") << cc;
    if (!m_subject.isEmpty())
        args << QStringLiteral("--subject") << m_subject;
    // Mail programs make their own CR LF of each LF: a CR of ours would double it.
    if (!m_note.isEmpty())
        args << QStringLiteral("--body") << QString(m_note).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const Attachment& a : m_files)
        args << QStringLiteral("--attach") << a.path;
    // The recipients go as one mailto address of our own making, each name
    // percent-encoded: a bare argument would be refused without an "@",
    // and one beginning with "mailto:" would be taken as it stands, query
    // (attachments, other recipients) included.
    QStringList to;
    for (const QString& name : m_to)
        if (!name.isEmpty())
            to << QString::fromLatin1(QUrl::toPercentEncoding(name, "@"));
    if (!to.isEmpty())
        args << QStringLiteral("mailto:") + to.join(QLatin1Char(','));

    // The mail program is not waited for: some keep xdg-email running while
    // their window is open. Its end is taken when it comes; one that could
    // not start or ended in failure is said then.
    auto* proc = new QProcess;
    // Error output goes to ours, and input is the null device, so the program never reads from our
    // input.
    proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc->setStandardInputFile(QProcess::nullDevice());
    // Counted before the start so the count covers the process until end runs.
    ++g_mailWindowsRunning;
    // Both finished and errorOccurred may fire for one process; the shared flag lets end act only
    // once.
    auto ended = std::make_shared<bool>(false);
    const auto end = [proc, ended](bool ok) {
        if (*ended) return;
        *ended = true;
        --g_mailWindowsRunning;
        // deleteLater is used because end runs inside one of the process object's own signals.
        proc->deleteLater();
        if (!ok) CUiPost::MessageBox(QStringLiteral("Send Mail failed to send message."));
    };
    QObject::connect(proc, &QProcess::finished, proc, [end](int code, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(proc, &QProcess::errorOccurred, proc, [end](QProcess::ProcessError error) {
        // Other errors are left to the finished signal.
        if (error == QProcess::FailedToStart) end(false);
    });
    proc->start(m_xdgEmail, args);
    // True unless end already ran during start; a failure after this point is reported only by its
    // message box.
    return !*ended;
}

int CMapiMail::GetMailWindowsRunning() { return g_mailWindowsRunning; }

QByteArray CMapiMail::ComposeMessage() const {
    // Each name is made into one line so that a name cannot add header lines.
    auto addressList = [](const QStringList& names) {
        QStringList clean;
        for (const QString& n : names)
            clean << oneLine(n);
        return clean.join(QStringLiteral(", ")).toUtf8();
    };
    QByteArray msg;
    if (!m_to.isEmpty())
        msg += "To: " + addressList(m_to) + '\n';
    if (!m_cc.isEmpty())
        msg += "Cc: " + addressList(m_cc) + '\n';
    msg += "Subject: " + encodeHeaderText(m_subject) + '\n';
    msg += "MIME-Version: 1.0\n";
    QByteArray note = m_note.toUtf8();
    // Line ends are reduced to LF, as in the window path.
    note.replace("\r\n", "\n");
    // Without attachments, the message is a single text/plain part.
    if (m_files.empty()) {
        msg += "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n";
        msg += note;
        if (!note.endsWith('\n'))
            msg += '\n';
        return msg;
    }
    // A fresh UUID gives each message a boundary that is unlikely to occur in its body or
    // attachments.
    const QByteArray boundary = "tavlex-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    msg += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
    msg += "--" + boundary + "\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n\n";
    msg += note + '\n';
    for (const Attachment& a : m_files) {
        QFile f(a.path);
        // An attachment that cannot be read gives an empty message, which SendSilently treats as a
        // failure, so nothing is sent.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        QString shown = a.displayName.isEmpty() ? QFileInfo(a.path).fileName() : a.displayName;
        // Quotes are removed so that the name cannot close the quoted parameter early.
        shown.remove(QLatin1Char('"'));
        const QByteArray name = encodeHeaderText(shown);
        msg += "--" + boundary + "\nContent-Type: application/octet-stream; name=\"" + name + "\"\n";
        msg += "Content-Transfer-Encoding: base64\n";
        msg += "Content-Disposition: attachment; filename=\"" + name + "\"\n\n";
        msg += base64Lines(f.readAll());
    }
    // The boundary followed by "--" closes the multipart body.
    msg += "--" + boundary + "--\n";
    return msg;
}

bool CMapiMail::SendSilently() {
    if (m_sendmail.isEmpty()) {
        m_lastError = kErrInvalidMailSupport;
        Fail(QStringLiteral("Mail system DLL is invalid."));
        return false;
    }
    const QByteArray message = ComposeMessage();
    bool ok = !message.isEmpty();
    if (ok) {
        WaitCursor busy;
        QProcess proc;
        proc.setProcessChannelMode(QProcess::ForwardedChannels);
        // -t takes the recipients from the To and Cc headers; -i keeps a line holding a single dot
        // from ending the input.
        proc.start(m_sendmail, {QStringLiteral("-t"), QStringLiteral("-i")});
        ok = proc.waitForStarted();
        if (ok) {
            proc.write(message);
            // Closing standard input tells sendmail that the message is complete.
            proc.closeWriteChannel();
            ok = proc.waitForFinished(kMailProgramWaitMs) && proc.exitStatus() == QProcess::NormalExit &&
                 proc.exitCode() == 0;
            // A sendmail still running after the wait is killed and given a second to end before
            // the QProcess is destroyed.
            if (proc.state() != QProcess::NotRunning) {
                proc.kill();
                proc.waitForFinished(1000);
            }
        }
    }
    // A refused login or any other refusal of the mail program is a failure.
    if (!ok)
        Fail(QStringLiteral("Send Mail failed to send message."));
    return ok;
}
