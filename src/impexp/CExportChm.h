#pragma once
// Exports a folder as linked HTML pages (CExportHtml) and then an HTML Help
// project over every page of the directory (the contents, the index, the
// project file and an about page), and compiles it with the help compiler.
// The compiler's result is checked: its exit status and the compiled file.

#include "impexp/CExportHtml.h"

struct ChmPageInfo {
    QString fileName;
    QString title;
};

class CExportChm : public CExportHtml {
public:
    CExportChm();
    ~CExportChm() override;

    bool Run() override;

    // The help project's name: the folder's label made safe as a file name.
    static QString ProjectName(const QString& label);
    // Every "*.htm" file directly in the directory, in name order, with its title.
    static QList<ChmPageInfo> ListPages(const QString& dir);
    // The title of a page: on the first line holding "<title>" (any case),
    // the text up to "</title>"; "" when there is none.
    static QString ReadPageTitle(const QString& path);

    // The project texts with "\n" line ends (written as CR LF).
    static QString ContentsText(const QString& name, const QList<ChmPageInfo>& pages);
    static QString IndexText(const QList<ChmPageInfo>& pages);
    static QString ProjectText(const QString& name, const QDate& date, const QList<ChmPageInfo>& pages);
    // The built-in about page.
    static QByteArray AboutPage();

    // The compiler: the setting Export\HelpCompiler, "chmcmd" by default.
    static QString CompilerProgram();
    static constexpr int kCompileTimeoutMs = 300000;

private:
    bool BuildProject();
};
