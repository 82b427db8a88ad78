#pragma once
// The folders of a bookmark file as the folder tree shows them, read from
// the file itself: every folder not marked deleted (edit_flag 'D', 'X' or
// NULL) whose parent is a whole number, each parent's folders in key order,
// and only the folders reached from the file's top, each once (a folder
// that is its own ancestor is left out, as the tree leaves it out). One
// statement reads them all: 50,000 folders take about as long as the
// tree's own load of them.

#include <QString>

#include <vector>

class CQDDBConnect;

class CFolderTable {
public:
    struct Folder {
        long id = 0;
        long parent = 0;
        QString name;
    };

    // Reads the table of the file connection reads; false when the read
    // failed (the table is then empty).
    bool Read(CQDDBConnect* connection, long rootParentId = 0);

    const std::vector<Folder>& Folders() const { return m_folders; }
    // The places in Folders() of the file's top folders, in tree order.
    const std::vector<int>& TopFolders() const { return m_top; }
    // The places of the sub-folders of the folder at place, in tree order.
    const std::vector<int>& SubFolders(int place) const { return m_sub[size_t(place)]; }
    // The place of the folder with id, or -1 when the tree does not show it.
    int Find(long id) const;

private:
    std::vector<Folder> m_folders;
    std::vector<int> m_top;
    std::vector<std::vector<int>> m_sub;
    std::vector<std::pair<long, int>> m_byId;   // (id, place), sorted by id
};
