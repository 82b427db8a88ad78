#pragma once
// The read behind the bookmark list's status dialog: the three status flags
// of a bookmark (the marks of duplicates run in CDuplicateScan's steps, the
// deletes and the flag writes in CUrlBulkEditor's batches).

class CQDDBConnect;

class CUrlStatusOps {
public:
    // The three flags of one row; false when it cannot be read.
    static bool ReadStatusFlags(CQDDBConnect* connection, long urlId, bool& valid, bool& duplicated, bool& updated);
};
