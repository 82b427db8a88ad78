#pragma once
// The statements behind the bookmark list's status commands: deleting every
// invalid bookmark, marking repeated addresses as duplicated and writing the
// three status flags of given bookmarks.

#include <QList>

class CQDDBConnect;

class CUrlStatusOps {
public:
    // Deletes the rows whose url_isvalid is 'N'; false when the statement failed.
    static bool DeleteInvalidUrls(CQDDBConnect* connection);
    // Marks every bookmark whose address repeats one with a lower url_id
    // (CDuplicateScan, all at once); false when a statement failed. marked:
    // how many bookmarks were found repeating.
    static bool MarkDuplicateUrls(CQDDBConnect* connection, long* marked = nullptr);
    // Writes the three flags (and edit_flag 'E') of each row and nothing else,
    // so a check's results written meanwhile stay; false at the first failure.
    static bool WriteStatusFlags(CQDDBConnect* connection, const QList<long>& urlIds, bool valid, bool duplicated,
                                 bool updated);
    // The three flags of one row; false when it cannot be read.
    static bool ReadStatusFlags(CQDDBConnect* connection, long urlId, bool& valid, bool& duplicated, bool& updated);
};
