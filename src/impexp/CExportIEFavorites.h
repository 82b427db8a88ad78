#pragma once
// Writes the target folder and everything below it as a favorites folder in
// the chosen directory: one ".url" file per bookmark with an address, one
// sub-directory per sub-folder. Names become safe file names that stay in
// the directory; two of one name in one folder become "name", "name (2)"...;
// a directory that is already there is used again. Files and directories
// that cannot be written are left out and reported once at the end.

#include "impexp/CImpExpTask.h"

class CExportIEFavorites : public CImpExpTask {
public:
    bool Run() override;

    long FilesWritten() const { return m_nWritten; }
    long Failures() const { return m_nFailures; }

    // The longest name part of a file or directory (bytes of UTF-8), so that
    // a suffix and ".url" still fit a file name.
    static constexpr int kMaxNameBytes = 200;
    // A safe, not too long name; fallback when nothing of it is left.
    static QString FileNameOf(const QString& name, const QString& fallback);

private:
    long m_nWritten = 0;
    long m_nFailures = 0;
};
