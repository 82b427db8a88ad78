#pragma once
// One value of one row of a bookmark-file table.

#include <QString>

class CQDDBConnect;

// The value column of the row whose key column equals key, as text (trailing
// blanks removed); "" when there is no such row or the query fails.
QString LookupFieldValue(CQDDBConnect* connection, const QString& table, const QString& keyColumn,
                         const QString& valueColumn, long key);

// The same read no further than it is shown: at most the first maxChars
// characters of the value of the row whose rowid (an INTEGER PRIMARY KEY
// column) is key; longer says whether the value goes on. A value of
// megabytes is not read whole for it.
QString LookupFieldValuePrefix(CQDDBConnect* connection, const QString& table, const QString& valueColumn, long key,
                               int maxChars, bool* longer = nullptr);
