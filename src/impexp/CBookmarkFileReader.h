#pragma once
// Reads every folder and bookmark of another bookmark file and reports them
// to an import sink with all their columns: the folders of each level
// before its bookmarks, a folder's whole tree before its next sibling. Each
// level is read whole before anything of it is reported, so a sink that
// writes into the same file cannot make the read go on for ever; a folder
// is read once, whatever its rows say.

class CQDDBConnect;
class IImportSink;

class CBookmarkFileReader {
public:
    // False when a query on the source fails (the read stops there).
    static bool Read(CQDDBConnect& source, IImportSink& sink);
    // The number of folder and bookmark rows; -1 when they cannot be counted.
    static long CountRows(CQDDBConnect& source);
};
