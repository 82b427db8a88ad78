/*
 * Parses the arguments in one pass into the shell command, the file name, the print-to target and
 * the start flags. Switches set the command or a flag. The first plain argument is the file, and
 * later plain ones fill printer, driver and port only while the command is print-to. A file given
 * with no command turns the default new-file command into open.
 */
#include "shell/CCommandLineInfo.h"

namespace {
const char* const kFlags[] = {"p", "pt", "dde", "Embedding", "Automation", "Unregister", "Unregserver"};

// '-' always starts a switch; '/' only for a known switch name, since on
// this system '/' also starts every absolute path.
bool IsSwitch(const QString& arg) {
    // A single character, even "-" or "/", is never a switch and is taken as a file name.
    if (arg.size() < 2) return false;
    if (arg.startsWith(QLatin1Char('-'))) return true;
    if (!arg.startsWith(QLatin1Char('/'))) return false;
    const QString name = arg.mid(1);
    for (const char* f : kFlags)
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) return true;
    return false;
}
} // namespace

void CCommandLineInfo::Parse(const QStringList& args) {
    int printToArgs = 0;
    for (const QString& arg : args) {
        if (IsSwitch(arg)) {
            // "--p", "-p" and "/p" all give the flag "p". Names are matched without regard to
            // case, and an unknown '-' switch is dropped silently.
            const QString flag = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
            if (flag.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FilePrint;
            } else if (flag.compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FilePrintTo;
            } else if (flag.compare(QLatin1String("dde"), Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FileDDE;
            } else if (flag.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
                m_bShowSplash = false;
                m_bRunEmbedded = true;
            } else if (flag.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
                m_bShowSplash = false;
                m_bRunAutomated = true;
            } else if (flag.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0 ||
                       flag.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
                m_nShellCommand = AppUnregister;
            }
            continue;
        }
        if (m_strFileName.isEmpty()) {
            m_strFileName = arg;
        } else if (m_nShellCommand == FilePrintTo) {
            // After the file: printer, driver, port.
            if (printToArgs == 0) m_strPrinterName = arg;
            else if (printToArgs == 1) m_strDriverName = arg;
            else if (printToArgs == 2) m_strPortName = arg;
            ++printToArgs;
        }
    }
    // Example: "a.tvx" alone gives FileOpen, while "/p a.tvx" stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.isEmpty()) m_nShellCommand = FileOpen;
}
