#pragma once
// A bookmark file of one folder, "News", with one bookmark, "Daily paper",
// and its opening in the running program as a user does it.

#include "shell/CTavlexApp.h"
#include "support/BookmarkFileBuilder.h"
#include "support/FakeMessageSeam.h"
#include "support/TestEnv.h"
#include "uikit/CommandIds.h"
#include "views/CTabClassView.h"
#include "views/CTavlexView.h"

#include <QTest>

namespace tavlex_test {

// Makes the file in a new temporary folder; news gets the folder's id.
inline QString MakePaperFile(const char* dir, long& news) {
    const QString file = MakeTempSubdir(dir) + "/marks.tx";
    BookmarkFileBuilder b(file);
    news = b.AddFolder(0, "News");
    b.AddBookmark(news, "Daily paper", "http://paper.example/");
    return file;
}

// Opens the file through File Open and lists the folder; the list, or null
// when the folder did not list.
inline CTavlexView* OpenAndListFolder(CTavlexApp& app, FakeMessageSeam& seam, const QString& file, long folder) {
    seam.QueueFiles({file});
    app.OnCommand(ID_FILE_OPEN);
    CTabClassView* tree = GetFolderTreeView();
    if (!tree) return nullptr;
    tree->SelectItem(tree->FindFolderItem(folder, true));
    if (!QTest::qWaitFor([tree] { return !tree->IsListLoadPending(); }, 5000)) return nullptr;
    return GetTavlexView();
}

} // namespace tavlex_test
