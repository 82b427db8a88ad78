#pragma once
// The value conventions of a bookmark file: flags are 'Y' / 'N', times are
// local-time text "%Y-%m-%d %H:%M:%S".

#include <QDateTime>
#include <QString>
#include <QVector>

// "Never" / "not set" in the records filled with defaults.
inline constexpr const char* kTxNeverTime = "1971-01-01 00:00:00";

char BoolToYN(bool value);
bool YNToBool(char flag);                 // true exactly for 'Y'
bool YNTextToBool(const QString& text);   // false for ""; else first character is 'Y'
QString TimeToStr(const QDateTime& time); // in local time
// Keys from..from+count-1 of ids as the comma list of a statement's "in (...)".
QString IdListText(const QVector<long>& ids, qsizetype from, qsizetype count);
// A cell's text as the record set gives it: without blanks at its end.
QString TrimCellText(QString text);
// Reads the fields at their fixed positions. A text not in the layout, or
// naming no real date and time, gives an invalid QDateTime (never set).
QDateTime StrToTime(const QString& text);
