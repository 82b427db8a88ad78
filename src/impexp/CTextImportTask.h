#pragma once
// An import of one text file into the target folder: Run reads the file
// (each line UTF-8, else Windows-1252; any line ends), hands the text to the
// format's parser with the import sink, and reports a file that does not
// open, a file in which the parser found nothing of its format and, once,
// the rows that could not be added or else what the parser had to leave
// out (a file that ends inside a character, a quote never closed). Events
// are let in between reading, decoding and parsing, so a file of one huge
// value keeps the window live.

#include "impexp/CImpExpTask.h"

class CImportRowWriter;

class CTextImportTask : public CImpExpTask {
public:
    bool Run() override;
    // Reads and parses the file into the sink; false when it does not open.
    bool ImportInto(CImportRowWriter& sink);

    long FoldersAdded() const { return m_nFolders; }
    long BookmarksAdded() const { return m_nBookmarks; }
    long Failures() const { return m_nFailures; }

protected:
    virtual void Parse(const QString& text, CImportRowWriter& sink) = 0;
    // The text of the file; by default as DecodeImportBytes reads it (no
    // META tag, line ends LF). *cutEnd tells whether the file ends inside a
    // character of a multibyte encoding it declares.
    virtual QString Decode(const QByteArray& bytes, bool* cutEnd) const;
    // What the format's items are called in the message for a file that
    // holds none ("Opera hotlist bookmarks").
    virtual QString ItemsName() const = 0;
    // The message for rows that could not be added.
    virtual QString FailureText(const CImportRowWriter& sink) const;
    // Checked before the file is read; an error text ends the import.
    virtual QString Refusal() const { return QString(); }

private:
    long m_nFolders = 0;
    long m_nBookmarks = 0;
    long m_nFailures = 0;
};

// Reads a whole file; false (and the error text) when it does not open.
bool ReadImportFile(const QString& path, QByteArray& bytes, QString& error);
