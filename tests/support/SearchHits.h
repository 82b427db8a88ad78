#pragma once
// Lists bookmarks in the bookmark list the way a search lists its hits: the
// list's shown columns of each row, read as the search reads them (cut to
// what a cell shows), then the list's one fill of hits. Rows that are not
// in the file are left out. False when a read or the fill fails.

#include <QVector>

class CQDDBConnect;
class CTavlexView;

namespace tavlex_test {
bool ListAsSearchHits(CTavlexView& list, CQDDBConnect& connection, const QVector<long>& urlIds);
} // namespace tavlex_test
