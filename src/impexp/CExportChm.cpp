/*
 * Run first has the HTML export write the pages, then builds and compiles a help project over
 * them. BuildProject requires index.htm, writes the built-in about page, and lists every .htm page
 * in the folder with its title. It then writes the contents (.hhc), index (.hhk) and project
 * (.hhp) files named after the folder's label. Next it locates the help compiler, removes any old
 * .chm, runs the compiler in the export folder, and checks its status and result file. Page errors
 * from the export are kept ahead of any project error. SetAbort sets both the export's abort and
 * m_cancelCompile, the flag handed to RunAndWait.
 */
#include "impexp/CExportChm.h"

#include "platform/CCheckedFileWriter.h"
#include "platform/MessageSeam.h"
#include "platform/RunAndWait.h"
#include "platform/SettingsStore.h"
#include "impexp/HtmlText.h"
#include "util/PathUtil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTreeWidgetItem>


namespace {
// A text read back from a page is already HTML; it goes into an attribute,
// so its own entities are read first and everything is escaped once.
QString AttributeText(const QString& html) {
    // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" rather than "<". "A &amp; B" reads as "A
    // & B" and is escaped back to "A &amp; B".
    QString t = html;
    t.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t.toHtmlEscaped();
}

// The contents and index say they are UTF-8, yet the compiler keeps their
// names as bytes and viewers read them in the code page of the project's
// language: every other character goes as a character reference, so that the
// text is ASCII and reads the same either way.
QString AsciiText(const QString& escaped) {
    // For example, é becomes "&#233;". A character above U+FFFF becomes one reference, because
    // toUcs4 joins surrogate pairs.
    QString out;
    out.reserve(escaped.size());
    for (const char32_t c : escaped.toUcs4()) {
        if (c < 0x80) out += QChar(char16_t(c));
        else out += QStringLiteral("&#%1;").arg(quint32(c));
    }
    return out;
}

bool WriteChmProjectBytes(const QString& path, QByteArray bytes, QString* error) {
    // Every LF becomes CR LF before the single whole-file write, which puts its message in error
    // on failure.
    bytes.replace("\n", "\r\n");
    return platform::CCheckedFileWriter::WriteWhole(path, bytes, error);
}

const char kCharsetMeta[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
} // namespace

CExportChm::CExportChm() = default;
CExportChm::~CExportChm() = default;

QString CExportChm::ProjectName(const QString& label) { return SafeFileName(label, QStringLiteral("Untitled")); }

QString CExportChm::ProjectTitle(const QString& label) {
    QString t = OneLine(label);
    // The window's caption stands in quotes in the project and cannot hold one.
    t.replace(QLatin1Char('"'), QLatin1Char('\''));
    return t.isEmpty() ? QStringLiteral("Untitled") : t;
}

QString CExportChm::CompilerProgram() {
    // Read on each call, so a changed setting applies to the next export.
    return platform::SettingsStore::instance().GetProfileString(QStringLiteral("Export"), QStringLiteral("HelpCompiler"),
                                                                QStringLiteral("chmcmd"));
}

QString CExportChm::ReadPageTitle(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    // Lines are read as UTF-8 until the first one with an opening tag. A title that spans lines
    // gives "". For example, "<TITLE>Home</TITLE>" gives Home.
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        const int open = line.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
        if (open < 0) continue;
        // 7 is the length of "<title>".
        const int start = open + 7;
        const int close = line.indexOf(QLatin1String("</title>"), start, Qt::CaseInsensitive);
        return close < 0 ? QString() : line.mid(start, close - start);
    }
    return QString();
}

QList<ChmPageInfo> CExportChm::ListPages(const QString& dir) {
    QList<ChmPageInfo> pages;
    // Only *.htm files directly in the folder, sorted by name. Pages left there by earlier exports
    // are listed too.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString& name : names) pages.append({name, ReadPageTitle(QDir(dir).filePath(name))});
    return pages;
}

QString CExportChm::ContentsText(const QString& title, const QList<ChmPageInfo>& pages) {
    QString t = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n"
        "<meta name= \"GENERATOR\" content = \"Microsoft& reg; HTML Help Workshop 4.1\">\n") +
        QLatin1String(kCharsetMeta) + QStringLiteral("<!-- Sitemap 1.0 -->\n"
        "</HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n    <param name=\"Window Styles\" value=\"0x800225\">\n"
        "</OBJECT>\n<UL>\n"
        "    <LI> <OBJECT type=\"Text/sitemap\">\n            <param name=\"Name\" value=\"About Tavlex\">\n"
        "            <param name=\"Local\" value=\"About.htm\">\n            <param name=\"ImageNumber\" value=\"16\">\n"
        "            </OBJECT>\n"
        "    <LI> <OBJECT type=\"Text/sitemap\">\n            <param name=\"Name\" value=\"Contents\">\n"
        "            <param name=\"Local\" value=\"index.htm\">\n            <param name=\"ImageNumber\" value=\"22\">\n"
        "            </OBJECT>\n");
    // Top entry after About and Contents: the title, escaped and made ASCII, pointing at
    // index.htm. It opens the nested list holding the pages.
    t += QStringLiteral("   <LI> <OBJECT type=\"Text/sitemap\">\n            <param name=\"Name\" value=\"%1\">\n"
                        "            <param name=\"Local\" value=\"index.htm\">\n            </OBJECT>\n    <UL>\n")
             .arg(AsciiText(ProjectTitle(title).toHtmlEscaped()));
    for (const ChmPageInfo& p : pages) {
        // index.htm is already the target of the top entries, so the contents leave it out.
        // IndexText lists it like any page.
        if (QFileInfo(p.fileName).completeBaseName() == QLatin1String("index")) continue;
        const QString file = p.fileName.toHtmlEscaped();
        // The entry is named "title   (file)". Only the displayed copy is made ASCII; Local keeps
        // the escaped real name so the page is found.
        t += QStringLiteral("   <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"%1   (%2)\">\n"
                             "        <param name=\"Local\" value=\"%3\">\n        </OBJECT>\n")
                 .arg(AsciiText(AttributeText(p.title)), AsciiText(file), file);
    }
    t += QStringLiteral("    </UL>\n</UL>\n</BODY>\n</HTML>");
    return t;
}

QString CExportChm::IndexText(const QList<ChmPageInfo>& pages) {
    QString t = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n"
        "<meta name= \"GENERATOR\" content= \"Microsoft& reg; HTML Help Workshop 4.1\">\n") +
        QLatin1String(kCharsetMeta) + QStringLiteral("<!-- Sitemap 1.0 -->\n</HEAD><BODY>\n<UL>\n");
    for (const ChmPageInfo& p : pages) {
        const QString file = p.fileName.toHtmlEscaped();
        t += QStringLiteral("    <LI> <OBJECT type=\"Text/sitemap\">\n        <param name=\"Name\" value=\"%1    (%2)\">\n"
                            "        <param name=\"Local\" value=\"%3\">\n        </OBJECT>\n")
                 .arg(AsciiText(AttributeText(p.title)), AsciiText(file), file);
    }
    t += QStringLiteral("</UL>\n</BODY>\n</HTML>");
    return t;
}

QByteArray CExportChm::ProjectText(const QString& name, const QString& title, const QDate& date,
                                   const QList<ChmPageInfo>& pages) {
    // One encoding for the whole project: the compiler takes the file names
    // as the file system's (UTF-8) and copies the title's bytes as they are,
    // so the title and the caption are UTF-8 too.
    const auto text = [](const QString& t) { return t.toUtf8(); };
    const QByteArray n = name.toUtf8();
    // Day, month and year follow the title, without zero padding, in that order.
    const QByteArray caption =
        text(QStringLiteral("%1  -Compiled by Pelorin Tavlex 1.0 %2-%3-%4")
                 .arg(ProjectTitle(title))
                 .arg(date.day())
                 .arg(date.month())
                 .arg(date.year()));
    // The same n names the compiled file, the contents, the index and the window's files, so they
    // match what BuildProject writes. The caption appears both as Title and as the window's first
    // value.
    QByteArray t = "[Options]\nCompatibility = 1.1 Or later\nCompiled file = " + n + ".chm\nContents file= " + n +
                   ".hhc\nDefault Font=,8,0\nDefault Window = main\nDefault topic=index.htm\n"
                   "Display compile progress=Yes\nEnhanced decompilation = Yes\nError log file=Error.log\n"
                   "Full-text search=Yes\nIndex file = " + n + ".hhk\nLanguage=0x804 " +
                   text(QStringLiteral("中文(中国)")) + "\nTitle =\"" + caption + "\"\n[WINDOWS]\nmain=\"" + caption +
                   "\", \"" + n + ".hhc\", \"" + n + ".hhk\", \"index.htm\", "
                   "\"index.htm\",,,,,0x21520,185,0x387e,[47,25,800,449],0xb0000,,,,,,0\n[Files]\n";
    // Every listed page is one line here. About.htm is among them because BuildProject writes it
    // before ListPages runs.
    for (const ChmPageInfo& p : pages) t += p.fileName.toUtf8() + '\n';
    t += "[INFOTYPES]";
    return t;
}

static void InitHelpResources() {
    // The static initialiser registers the bundled resource once; later calls do nothing.
    static const bool done = [] {
        Q_INIT_RESOURCE(impexp_help);
        return true;
    }();
    (void)done;
}

QByteArray CExportChm::AboutPage() {
    InitHelpResources();
    QFile f(QStringLiteral(":/impexp/help/About.htm"));
    // An unreadable resource gives an empty array, which BuildProject treats as a failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool CExportChm::Run() {
    // Cancelled pages make no project and no compile.
    if (!ExportPages() || IsAborted()) return false;
    // ExportPages can leave messages without failing; they are saved before BuildProject sets its
    // own error.
    const QString pageErrors = GetError();
    const bool built = BuildProject();
    // The message is either the page messages alone, or the page messages, a blank line, then the
    // build failure. The return value follows only the build.
    if (!pageErrors.isEmpty()) SetError(GetError().isEmpty() ? pageErrors : pageErrors + QStringLiteral("\n\n") + GetError());
    return built;
}

bool CExportChm::BuildProject() {
    // index.htm is the project's default topic. Without it a message box shows and nothing is
    // written.
    if (!FileExists(DirPath(QStringLiteral("index.htm")))) {
        platform::TxMessageBox(QStringLiteral("Index file not exist, failed to create CHM file!"), QString(),
                               platform::MB_OK);
        return false;
    }
    const QByteArray about = AboutPage();
    const QString aboutPath = DirPath(QStringLiteral("About.htm"));
    QString writeFailure;
    // An empty about page fails too; writeFailure is appended only when the writer gave a reason.
    if (about.isEmpty() || !platform::CCheckedFileWriter::WriteWhole(aboutPath, about, &writeFailure)) {
        SetError(QStringLiteral("Failed to create the file %1!").arg(QDir::toNativeSeparators(aboutPath)) +
                 (writeFailure.isEmpty() ? QString() : QStringLiteral("\n") + writeFailure));
        return false;
    }

    // Without a target item the label is empty, so the title falls back to Untitled.
    const QString label = m_hTargetItem ? m_hTargetItem->text(0) : QString();
    const QString name = ProjectName(label);
    const QList<ChmPageInfo> pages = ListPages(m_strPath);
    const struct {
        QString suffix;
        QByteArray bytes;
    } files[] = {
        {QStringLiteral(".hhc"), ContentsText(label, pages).toUtf8()},
        {QStringLiteral(".hhk"), IndexText(pages).toUtf8()},
        {QStringLiteral(".hhp"), ProjectText(name, label, QDate::currentDate(), pages)},
    };
    // Files are written in order and stop at the first failure; those already written stay.
    for (const auto& f : files) {
        const QString path = DirPath(name + f.suffix);
        if (!WriteChmProjectBytes(path, f.bytes, &writeFailure)) {
            SetError(QStringLiteral("Failed to create the file %1!").arg(QDir::toNativeSeparators(path)) +
                     QStringLiteral("\n") + writeFailure);
            return false;
        }
    }

    // The compiler gets the project as one argument and runs in the export folder.
    const QString compiler = CompilerProgram();
    // A setting holding a slash is a path that must itself be executable. Otherwise it is a
    // program name looked up on PATH. A miss either way leaves found empty.
    const QString found = compiler.contains(QLatin1Char('/')) ? (QFileInfo(compiler).isExecutable() ? compiler : QString())
                                                              : QStandardPaths::findExecutable(compiler);
    if (found.isEmpty()) {
        SetError(QStringLiteral("The HTML Help compiler \"%1\" was not found, so no CHM file was made. Install it "
                                "(the fp-utils package gives chmcmd); the project files are in %2.")
                     .arg(compiler, QDir::toNativeSeparators(m_strPath)));
        return false;
    }
    const QString chm = DirPath(name + QStringLiteral(".chm"));
    QFile::remove(chm);   // so that a file there afterwards is this run's
    RunAndWaitResult result;
    // A name that starts with "-" is still the project, not an option.
    const QString project = name + QStringLiteral(".hhp");
    // An abort that came before the compile is copied into the flag before RunAndWait receives it.
    m_cancelCompile = m_bAbort;
    // The run uses m_strPath as the working folder and a limit of kCompileTimeoutMs.
    RunAndWait(found, {project.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + project : project}, m_strPath,
               kCompileTimeoutMs, &m_cancelCompile, &result, true);
    // A cancelled compile returns false with no message, like a cancelled export.
    if (result.cancelled) {
        QFile::remove(chm);   // what the compiler had written of it
        return false;
    }
    QString why;
    // The first matching case wins: not started, timed out (300000 ms shows as 5 minutes), did not
    // finish normally, nonzero exit, or exit 0 with no .chm. The earlier remove is what makes the
    // last check reliable.
    if (!result.started) why = result.errorText;
    else if (result.timedOut) why = QStringLiteral("it did not finish within %1 minutes").arg(kCompileTimeoutMs / 60000);
    else if (!result.finished) why = QStringLiteral("it stopped unexpectedly");
    else if (result.exitCode != 0) why = QStringLiteral("it ended with the exit code %1").arg(result.exitCode);
    else if (!QFileInfo(chm).isFile()) why = QStringLiteral("it made no CHM file");
    if (!why.isEmpty()) {
        QString text = QStringLiteral("Failed to compile the CHM file %1: %2.").arg(QDir::toNativeSeparators(chm), why);
        const QString said = CompilerOutputText(result.output);
        // The compiler's printed text is added only when something is left after trimming.
        if (!said.isEmpty()) text += QStringLiteral("\n\nThe compiler said:\n") + said;
        SetError(text);
        return false;
    }
    return true;
}

void CExportChm::SetAbort(bool abort) {
    CExportHtml::SetAbort(abort);
    // Because RunAndWait got this flag's address, setting it reaches a compile already running;
    // clearing the abort clears it too.
    m_cancelCompile = abort;
}

QString CExportChm::CompilerOutputText(const QByteArray& output) {
    // Decoded in the local 8-bit encoding, with line ends normalised and outer blanks trimmed.
    QString text = NormaliseLineEnds(QString::fromLocal8Bit(output)).trimmed();
    // The end of a long output says most about the failure.
    if (text.size() > kMaxOutputChars) {
        // Keeps the last kMaxOutputChars characters. If the cut lands on the low half of a
        // surrogate pair, one more is dropped. For example, 4500 characters keep those from 500
        // on, after "...".
        int from = text.size() - kMaxOutputChars;
        if (text.at(from).isLowSurrogate()) ++from;
        text = QStringLiteral("...") + text.mid(from);
    }
    return text;
}
