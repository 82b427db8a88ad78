#pragma once
// Small text helpers shared by many parts of the program.

#include <QString>
#include <QStringList>

// Decimal digits grouped in threes with ",": 1234 -> "1,234".
QString FormatThousands(qint64 number);

// The first maxChars characters of text; a character outside the BMP counts
// once and is never cut in two.
QString LeftChars(const QString& text, int maxChars);

// Keyword lists are one comma-separated text: the parts exactly as written
// (an empty text gives none), and the join that leaves no comma for empty
// items at the start.
QStringList SplitCommaList(const QString& text);
QString JoinCommaList(const QStringList& items);

// For sorting 32-bit integers in descending order (qsort style).
int CompareIntDescending(const void* a, const void* b);

// The program's diagnostic trace: leaves no output.
void DebugTrace(const char* format, ...);
void DebugTraceText(const QString& text);
