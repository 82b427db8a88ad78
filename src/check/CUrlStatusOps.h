#pragma once
// The statements behind the bookmark list's status commands: marking
// repeated addresses as duplicated and reading the three status flags of a
// bookmark (the deletes and the flag writes run in CUrlBulkEditor's batches).

class CQDDBConnect;

class CUrlStatusOps {
public:
    // Marks every bookmark whose address repeats one with a lower url_id
    // (CDuplicateScan, all at once); false when a statement failed. marked:
    // how many bookmarks were found repeating.
    static bool MarkDuplicateUrls(CQDDBConnect* connection, long* marked = nullptr);
    // The three flags of one row; false when it cannot be read.
    static bool ReadStatusFlags(CQDDBConnect* connection, long urlId, bool& valid, bool& duplicated, bool& updated);
};
