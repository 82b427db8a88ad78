#pragma once
// Exports a folder as linked HTML pages (CExportHtml) and then an HTML Help
// project over every page of the directory (the contents, the index, the
// project file and an about page), and compiles it with the help compiler.
// The compiler's result is checked: its exit status and the compiled file.

#include "impexp/CExportHtml.h"

#include <atomic>

class QDate;

struct ChmPageInfo {
    QString fileName;
    QString title;
};

class CExportChm : public CExportHtml {
public:
    CExportChm();
    ~CExportChm() override;

    bool Run() override;
    // Cancel also stops a compile that is running.
    void SetAbort(bool abort) override;

    // The help project's name: the folder's label made safe as a file name.
    static QString ProjectName(const QString& label);
    // Every "*.htm" file directly in the directory, in name order, with its title.
    static QList<ChmPageInfo> ListPages(const QString& dir);
    // The title of a page: on the first line holding "<title>" (any case),
    // the text up to "</title>"; "" when there is none.
    static QString ReadPageTitle(const QString& path);

    // The title of the help file and its top contents entry: the folder's
    // label with each line break as a blank and a quote as an apostrophe;
    // "Untitled" for an empty one.
    static QString ProjectTitle(const QString& label);
    // The project texts with "\n" line ends (written as CR LF). The contents
    // and the index declare UTF-8 and hold ASCII only, every other character
    // as a character reference. The project names its files by the project
    // name and shows the label's title in the code page of its language.
    static QString ContentsText(const QString& label, const QList<ChmPageInfo>& pages);
    static QString IndexText(const QList<ChmPageInfo>& pages);
    static QByteArray ProjectText(const QString& name, const QString& label, const QDate& date,
                                  const QList<ChmPageInfo>& pages);
    // The built-in about page.
    static QByteArray AboutPage();

    // The compiler: the setting Export\HelpCompiler, "chmcmd" by default.
    static QString CompilerProgram();
    static constexpr int kCompileTimeoutMs = 300000;
    // The compiler's output as a failure message shows it: its last
    // kMaxOutputChars characters.
    static QString CompilerOutputText(const QByteArray& output);
    static constexpr int kMaxOutputChars = 4000;

private:
    bool BuildProject();

    std::atomic<bool> m_cancelCompile{false};
};
