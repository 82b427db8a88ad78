#pragma once
// The check log, CheckLog.txt in the program's data folder: one line per
// finished check, "address,  OK!" or "address,  ERROR!,  reason", CR LF.
// Every line goes to the end of the file in one write, so lines from several
// check threads stay whole. Only a writer starts a new log when the file has
// grown past the size limit; a reader shows the file (at most its last part).

#include <QString>

class CCheckLog {
public:
    static constexpr qint64 kMaxSize = 1048576;

    // An empty path means the default place.
    explicit CCheckLog(const QString& path = QString());
    ~CCheckLog();
    CCheckLog(const CCheckLog&) = delete;
    CCheckLog& operator=(const CCheckLog&) = delete;

    QString GetPath() const { return m_path; }
    // Opens the file for appending once; a file over the limit is emptied first.
    bool Open();
    // Appends one line; its "\n" is written as CR LF.
    bool Append(const QString& line);
    // Adds the file's lines (the last kMaxSize bytes at most), each followed by CR LF.
    bool ReadAll(QString& text) const;

    // "%s,  %s%s\n": address, "OK!" or "ERROR!", and ",  reason" after a failure.
    static QString FormatLine(const QString& address, bool ok, const QString& reason);
    static QString DefaultPath();

private:
    QString m_path;
    int m_fd = -1;
    bool m_bOpen = false;
};
