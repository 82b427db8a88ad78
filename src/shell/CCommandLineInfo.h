#pragma once
// The parsed command line of one start: the shell command it asks for, the
// file it names and the splash switch.

#include <QString>
#include <QStringList>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing };

    // args: the arguments after the program name. Flags start with '/' or '-':
    // /p print, /pt print to, /dde, /Embedding, /Automation, /Unregister.
    void Parse(const QStringList& args);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName, m_strDriverName, m_strPortName;
    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
};
