#pragma once
// One value of one row of a bookmark-file table.

#include <QString>

class CQDDBConnect;

// The value column of the row whose key column equals key, as text (trailing
// blanks removed); "" when there is no such row or the query fails.
QString LookupFieldValue(CQDDBConnect* connection, const QString& table, const QString& keyColumn,
                         const QString& valueColumn, long key);
