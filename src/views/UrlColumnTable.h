#pragma once
// The column table of tx_url: the column id is the position in it. The
// bookmark list takes its column definitions, alignments, default columns
// and cell texts from it; the bookmark commands read and write the columns of
// a record in its order.

#include "views/UrlPropRecord.h"

#include <QChar>
#include <QString>

#include <variant>

// How the list shows a column's value.
enum class UrlCellKind { Text, Stars, YesNo };

struct UrlColumn {
    const char* name;    // the tx_url column
    const char* title;   // the list header's title
    int width;           // pixels; 0: never a column of the list
    int format;          // LVCFMT alignment of the list column
    bool shown;          // shown by default
    bool required;       // cannot be removed from the shown columns
    UrlCellKind kind;
    // The record member the column maps to; null for url_id.
    std::variant<QString UrlPropRecord::*, long UrlPropRecord::*, QChar UrlPropRecord::*> field;
};

inline constexpr int kUrlColumnCount = 44;
// The entry of a column id; ids outside the table are not asked for.
const UrlColumn& UrlColumnAt(int id);
