/*
 * Runs the Help menu's commands: help topics, the maker's web page, the two prepared mails, and
 * the about box and tip of the day passed on to the application. Help looks for the help file and
 * hands it to the desktop's opener as a child process; the outcome is judged later, from the event
 * loop, by the process's exit code and how long it ran. Web addresses go through
 * OpenThroughDesktop, whose opener tests may replace. Each mail is built in a CMapiMail and sent
 * through its dialog, so the user sees and edits it before it goes.
 */
#include "shell/HelpCommands.h"

#include "check/CMapiMail.h"
#include "platform/MessageSeam.h"
#include "shell/CAboutDlg.h"
#include "shell/CTavlexApp.h"
#include "shell/CommandTable.h"
#include "uikit/CommandIds.h"
#include "util/PathUtil.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

namespace shell {

namespace {
// A function-local static, so the opener exists at its first use; it stays empty until a test sets
// one.
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
const QString kHelpFile = QStringLiteral("TavlexHelp.chm");
// How long the desktop's opener may take to hand the help file to a viewer.
constexpr qint64 kViewerStartMs = 15000;
} // namespace

void SetDesktopOpener(std::function<bool(const QUrl&)> opener) { Opener() = std::move(opener); }

bool OpenThroughDesktop(const QUrl& url) {
    // With no opener set, the desktop service opens the address.
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

QString HelpFilePath() {
    const QString shipped = FindProgramFile(kHelpFile);
    // When the help file is not found among the program's files, the path falls back to the
    // program's own folder, where the file may still be missing.
    return shipped.isEmpty() ? GetPathFolder(GetModulePath()).left(1024) + kHelpFile : shipped;
}

void OnHelpFinder(QWidget* owner) {
    // The owner may be closed before the opener ends; QPointer then yields null and the message
    // box gets no owner.
    QPointer<QWidget> box(owner);
    auto missing = [box] {
        platform::TxMessageBox(QStringLiteral("Can not find the help file!"), QStringLiteral("error"),
                               platform::MB_OK | platform::MB_ICONERROR, box.data());
    };
    const QString path = HelpFilePath();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!FileExists(path) || opener.isEmpty()) {
        missing();
        return;
    }
    // The desktop's opener gets the file as one argument, never a command
    // line. It tells by its exit code whether a viewer took the file; one
    // that shows the file itself may keep it running, so only an early end
    // counts.
    auto* proc = new QProcess(qApp);
    proc->setStandardInputFile(QProcess::nullDevice());
    proc->setProcessChannelMode(QProcess::ForwardedChannels);
    // Shared, so the finished handler still reads the start time after this function has returned.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(proc, &QProcess::finished, proc, [proc, started, missing](int code, QProcess::ExitStatus status) {
        proc->deleteLater();
        // A failed or crashed opener counts as "no viewer" only within the first 15 seconds: exit
        // code 3 after 2 s shows the message, the same after 20 s shows nothing.
        if ((status != QProcess::NormalExit || code != 0) && started->elapsed() < kViewerStartMs) missing();
    });
    QObject::connect(proc, &QProcess::errorOccurred, proc, [proc, missing](QProcess::ProcessError error) {
        // Only FailedToStart is handled here; Qt emits no finished after it, so the process is
        // deleted here. After a crash, finished still comes and its handler deletes the process.
        if (error != QProcess::FailedToStart) return;
        proc->deleteLater();
        missing();
    });
    proc->start(opener, {path});
}

void OnVisitWebSite() { OpenThroughDesktop(QUrl(CAboutDlg::WebAddress())); }

QString SuggestionSubject() {
    return QStringLiteral("Webmaster\uFF1Asome suggestions about \"Tavlex1.0\"");
}

QString SuggestionBody() {
    return QStringLiteral("Hello webmaster\uFF1A\r\n"
                          "    I have downloaded the Tavlex1.0\uFF0C\tand now I have some suggestions\uFF1A\r\n"
                          "\u4E00\u3001");
}

QString FriendSubject() { return QStringLiteral("Hi\uFF0Ca good program to you\u2026\u2026"); }

QString FriendBody() {
    return QStringLiteral("Hi,\r\n"
                          "    I found a good program called Tavlex. It is a handy and powerful bookmark manager "
                          "and web monitoring program: it checks your favourite Internet pages and detects whether "
                          "their content has changed or become unavailable.\r\n"
                          "    You can download it from the maker's web site: ") +
           CAboutDlg::DownloadAddress() + QStringLiteral("\r\n");
}

bool OnSendMailToUs() {
    CMapiMail mail;
    mail.AddRecipient(CAboutDlg::MailAddress());
    mail.SetSubject(SuggestionSubject());
    mail.SetBody(SuggestionBody());
    // The send result is returned, but the registered handler drops it.
    return mail.Send(CMapiMail::MAPI_DIALOG);
}

bool OnTellFriends() {
    CMapiMail mail;
    mail.SetSubject(FriendSubject());
    mail.SetBody(FriendBody());
    return mail.Send(CMapiMail::MAPI_DIALOG);
}

void RegisterHelpCommands(CommandTable& t, CTavlexApp* app) {
    // With no application, About and Tip of the Day get no handler and stay disabled.
    if (app) {
        for (int id : {int(ID_APP_ABOUT), int(ID_TIP_OF_THE_DAY)})
            t.SetHandler(id, [app, id] { app->OnCommand(id); });
    }
    // Help works without the application too; its message box then has no owner.
    t.SetHandler(ID_HELP_FINDER, [app] { OnHelpFinder(app ? app->MainWnd() : nullptr); });
    t.SetHandler(ID_VISIT_WEB_SITE, [] { OnVisitWebSite(); });
    t.SetHandler(ID_SEND_MAIL_TO_US, [] { OnSendMailToUs(); });
    t.SetHandler(ID_TELL_FRIENDS, [] { OnTellFriends(); });
}

} // namespace shell
