/*
 * Converts between a bookmark file's stored text and program values: Y/N flags, comma id lists for
 * "in (...)" clauses, cell text without trailing blanks, and local-time text. StrToTime checks the
 * fixed layout character by character before building the date, and falls back to mktime for a
 * time the clock skips.
 */
#include "db/TxValueConv.h"

#include <ctime>

char BoolToYN(bool value) { return value ? 'Y' : 'N'; }

bool YNToBool(char flag) { return flag == 'Y'; }

// Only the first character counts: "Yes" gives true, "y" gives false.
bool YNTextToBool(const QString& text) { return !text.isEmpty() && text.at(0) == QLatin1Char('Y'); }

QString IdListText(const QVector<long>& ids, qsizetype from, qsizetype count) {
    QString list;
    // The caller keeps from+count within ids; ids[i] is not range-checked here.
    list.reserve(count * 8);
    for (qsizetype i = from; i < from + count; ++i) {
        if (i > from) list += QLatin1Char(',');
        list += QString::number(ids[i]);
    }
    return list;
}

QString TrimCellText(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace()) --n;
    text.truncate(n);
    return text;
}

QString TimeToStr(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime StrToTime(const QString& text) {
    // "YYYY-MM-DD HH:MM:SS": digits at fixed positions, separators between.
    static const char kLayout[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() < 19) return {};
    for (int i = 0; i < 19; ++i) {
        const QChar c = text.at(i);
        if (kLayout[i] == 'd' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(kLayout[i]))
            return {};
    }
    // Past the 19 layout characters, only whitespace may follow.
    for (int i = 19; i < text.size(); ++i)
        if (!text.at(i).isSpace()) return {};
    auto num = [&](int from, int len) { return text.mid(from, len).toInt(); };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    const QTime clock(num(11, 2), num(14, 2), num(17, 2));
    // A text such as month 13 passes the layout but gives an invalid date.
    if (!date.isValid() || !clock.isValid()) return {};
    QDateTime local(date, clock, Qt::LocalTime);
    if (local.isValid()) return local;
    // A time the clock skips (the spring change) is read as the C library's
    // mktime reads it: the same distance past the change, on the clock after it.
    std::tm tm{};
    tm.tm_year = date.year() - 1900;
    tm.tm_mon = date.month() - 1;
    tm.tm_mday = date.day();
    tm.tm_hour = clock.hour();
    tm.tm_min = clock.minute();
    tm.tm_sec = clock.second();
    // -1 lets mktime decide whether summer time applies.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    if (when == std::time_t(-1)) return {};
    return QDateTime::fromSecsSinceEpoch(qint64(when), Qt::LocalTime);
}
