/*
 * Small text helpers: truncation that keeps surrogate pairs whole, digit grouping, comma lists, a
 * descending comparer and trace hooks that do nothing.
 */
#include "util/TextUtil.h"

QString LeftChars(const QString& text, int maxChars) {
    qsizetype units = 0;
    // Counts characters, advancing two UTF-16 units over a pair and one unit over a lone
    // surrogate.
    for (int chars = 0; units < text.size() && chars < maxChars; ++chars)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()
                     ? 2 : 1;
    return text.left(units);
}

QString ShownText(const QString& text) {
    if (text.size() <= kMaxShownChars) return text;
    const QString head = LeftChars(text, kMaxShownChars);
    // A text of more than 2048 units can hold 2048 characters or fewer when it has pairs; it is
    // then shown whole, with no ellipsis.
    return head.size() == text.size() ? text : head + QChar(0x2026);
}

QString FormatThousands(qint64 number) {
    const bool negative = number < 0;
    QString digits = QString::number(number);
    if (negative)
        digits.remove(0, 1);
    // The sign was taken off first so no comma follows it: -1234567 gives "1234567", commas go in
    // at 4 and then at 1, and the result is "-1,234,567".
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QStringList SplitCommaList(const QString& text) {
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(','));
}

QString JoinCommaList(const QStringList& items) {
    QString joined;
    for (const QString& item : items) {
        if (joined.isEmpty())
            joined = item;
        else
            joined += QLatin1Char(',') + item;
    }
    return joined;
}

int CompareIntDescending(const void* a, const void* b) {
    const qint32 x = *static_cast<const qint32*>(a);
    const qint32 y = *static_cast<const qint32*>(b);
    // Compared rather than subtracted, so values far apart cannot overflow.
    return x > y ? -1 : (x < y ? 1 : 0);
}

void DebugTrace(const char*, ...) {}

void DebugTraceText(const QString&) {}
