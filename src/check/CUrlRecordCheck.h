#pragma once
// Checks one bookmark record with an engine: hands the record's address,
// switches, login, stored values and actions to the engine, runs the check
// and copies the results back into the record.

#include <QString>

class CUrlChecker;
struct CUrlCheckItem;

class CUrlRecordCheck {
public:
    // True when the page answered with status 200.
    static bool Run(CUrlChecker& engine, CUrlCheckItem& item);

    // Local-time text "%Y-%m-%d %H:%M:%S" and seconds since the epoch;
    // a text that names no time gives 0.
    static qint64 TimeFromText(const QString& text);
    static QString TextFromTime(qint64 time);
};
