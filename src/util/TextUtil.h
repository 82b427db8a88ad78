#pragma once
// Small text helpers shared by many parts of the program.

#include <QString>
#include <QStringList>

// Decimal digits grouped in threes with ",": 1234 -> "1,234".
QString FormatThousands(qint64 number);

// The first maxChars characters of text; a character outside the BMP counts
// once and is never cut in two.
QString LeftChars(const QString& text, int maxChars);

// What a window shows of a stored text: at most kMaxShownChars characters
// (wider than any screen), a longer text cut and ended by an ellipsis.
// Laying out a text of megabytes on every paint would freeze the window;
// the text itself is kept whole.
constexpr int kMaxShownChars = 2048;
QString ShownText(const QString& text);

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
