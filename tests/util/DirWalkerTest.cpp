#include "util/CDirWalker.h"
#include "util/CFileEntry.h"
#include "util/CFileEntryList.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void Touch(const QString& path, int bytes = 0) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(bytes, 'x'));
}

// root: a.url B.URL c.txt .h.url, sub1/{y.url, deeper/z.url}, sub2/x.url,
// only/inner/w.url, loop -> root, link.url -> a.url
QString MakeTree() {
    const QString root = tavlex_test::MakeTempSubdir("walk");
    Touch(root + "/a.url", 3);
    Touch(root + "/B.URL", 1);
    Touch(root + "/c.txt", 2);
    Touch(root + "/.h.url");
    Touch(root + "/sub1/y.url");
    Touch(root + "/sub1/deeper/z.url");
    Touch(root + "/sub2/x.url");
    Touch(root + "/only/inner/w.url");
    QFile::link(root, root + "/loop");
    QFile::link(root + "/a.url", root + "/link.url");
    return root;
}

class RecordingWalker : public CDirWalker {
public:
    using CDirWalker::CDirWalker;
    QStringList events;
    QString stopFilesIn = "-", stopFoldersIn = "-";
    int cancelAfter = -1;
    QString base;
    QString Rel(const QString& p) const { return p.mid(base.size()); }
    bool OnFolder(const QString& path) override {
        events << "D " + Rel(path);
        if (cancelAfter >= 0 && int(events.size()) >= cancelAfter) Cancel();
        return Rel(path.left(path.lastIndexOf('/', -2) + 1)) != stopFoldersIn;
    }
    bool OnFile(const QString& folder, const QString& name) override {
        events << "F " + Rel(folder) + name;
        if (cancelAfter >= 0 && int(events.size()) >= cancelAfter) Cancel();
        return Rel(folder) != stopFilesIn;
    }
};

TEST(CDirWalker, VisitsFilesThenFoldersByNameAndSkipsFolderLinks) {
    const QString root = MakeTree();
    RecordingWalker w(root, "*.url");   // no trailing "/": one is added
    w.base = root + "/";
    w.SetRecursive(true);
    w.Walk();
    EXPECT_EQ(w.events, (QStringList{
        "F .h.url", "F B.URL", "F a.url", "F link.url",
        "D only/", "D only/inner/", "F only/inner/w.url",
        "D sub1/", "F sub1/y.url", "D sub1/deeper/", "F sub1/deeper/z.url",
        "D sub2/", "F sub2/x.url"}));
    EXPECT_EQ(w.GetFileCount(), 8);
    EXPECT_EQ(w.GetFolderCount(), 5);
}

TEST(CDirWalker, RecurseOffStopsAndCancelRules) {
    const QString root = MakeTree();
    {
        RecordingWalker w(root + "/", "*.*");
        w.base = root + "/";
        w.Walk();
        EXPECT_EQ(w.events, (QStringList{"F .h.url", "F B.URL", "F a.url", "F c.txt", "F link.url",
                                         "D only/", "D sub1/", "D sub2/"}));
    }
    {
        RecordingWalker w(root, "*.url");
        w.base = root + "/";
        w.SetRecursive(true);
        w.stopFilesIn = "";          // FALSE from the first root file skips the other root files
        w.stopFoldersIn = "sub1/";   // FALSE from sub1's first subfolder skips its siblings only
        w.Walk();
        EXPECT_EQ(w.events, (QStringList{"F .h.url", "D only/", "D only/inner/", "F only/inner/w.url",
                                         "D sub1/", "F sub1/y.url", "D sub1/deeper/", "D sub2/", "F sub2/x.url"}));
    }
    {
        RecordingWalker w(root, "*.url");
        w.base = root + "/";
        w.SetRecursive(true);
        w.cancelAfter = 2;
        w.Walk();
        EXPECT_EQ(w.events.size(), 2);
    }
    RecordingWalker empty("", "*");
    EXPECT_EQ(empty.RootFolder(), "/");
}

TEST(CFileEntry, FactsOfAFileAndAMissingOne) {
    const QString dir = tavlex_test::MakeTempSubdir("entry");
    Touch(dir + "/book.tx", 1234);
    QFile::setPermissions(dir + "/book.tx", QFileDevice::ReadOwner);
    CFileEntry e;
    e.SetFromPath(dir + "/book.tx", 7);
    EXPECT_EQ(e.GetPath(), dir + "/book.tx");
    EXPECT_EQ(e.GetSize(), 1234u);
    EXPECT_TRUE(e.IsReadOnly());
    EXPECT_FALSE(e.IsDirectory());
    EXPECT_EQ(e.GetUserValue(), 7u);
    EXPECT_EQ(e.GetDir(), dir + "/");
    EXPECT_EQ(e.GetFileName(), "book.tx");
    EXPECT_EQ(e.GetFileTitle(), "book");
    EXPECT_EQ(e.GetFileExt(), ".tx");
    EXPECT_TRUE(e.GetLastWriteTime().isValid());
    QFile::setPermissions(dir + "/book.tx", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    e.SetFromPath(dir + "/book.tx", 0);
    EXPECT_FALSE(e.IsReadOnly());
    e.SetFromPath(dir, 0);
    EXPECT_TRUE(e.IsDirectory());

    CFileEntry missing;
    missing.SetFromPath(dir + "/none.tx", 1);
    EXPECT_EQ(missing.GetPath(), "");
    EXPECT_EQ(missing.GetAttributes(), 0xFFFFFFFFu);
    EXPECT_TRUE(missing.IsReadOnly());
}

TEST(CFileEntry, ChecksumAndCrcReadOnAcrossCalls) {
    const QString path = tavlex_test::MakeTempSubdir("entry") + "/data.bin";
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("123456789");
    }
    CFileEntry e;
    e.SetFromPath(path, 0);
    EXPECT_EQ(e.ComputeCrc32(0, true), 0xCBF43926u);
    EXPECT_EQ(e.ComputeCrc32(0, false), 0xCBF43926u) << "a finished value stays";
    std::atomic<long> progress{0};
    e.ComputeCrc32(3, true, nullptr, &progress);   // rounded up to 4 bytes
    EXPECT_EQ(progress.load(), 4);
    EXPECT_EQ(e.ComputeCrc32(0, false, nullptr, &progress), 0xCBF43926u);
    EXPECT_EQ(progress.load(), 9);
    // "1234" + "5678" + "9": little-endian words, the last one partial.
    const quint32 sum = 0x34333231u + 0x38373635u + 0x39u;
    EXPECT_EQ(e.ComputeChecksum(0, true), sum);
    EXPECT_EQ(e.ComputeChecksum(4, true), 0x34333231u);
    EXPECT_EQ(e.ComputeChecksum(0, false), sum);
}

CFileEntry Sized(quint64 size, const QString& path = {}) {
    // Built from a real file of that size, so the entry is what a scan gives.
    static int n = 0;
    const QString p = path.isEmpty() ? tavlex_test::MakeTempSubdir("sized") + QString("/f%1").arg(n++) : path;
    Touch(p, int(size));
    CFileEntry e;
    e.SetFromPath(p, 0);
    return e;
}

TEST(CFileEntryList, AddSortedPlacesByOrder) {
    const struct { int order; QList<quint64> sizes; quint64 add; int at; } cases[] = {
        {CFileEntryList::BySizeAscending, {10, 20, 20, 30}, 20, 1},
        {CFileEntryList::BySizeAscending, {10, 20}, 40, 2},
        {CFileEntryList::BySizeDescending, {30, 20, 20, 10}, 20, 1},
        {CFileEntryList::BySizeDescending, {30, 20}, 5, 2},
        {0, {30, 10}, 20, 2},
        {9, {30, 10}, 20, 2},
    };
    for (const auto& c : cases) {
        CFileEntryList list;
        for (quint64 s : c.sizes)
            list.AddSorted(Sized(s), 1);   // appended as given
        EXPECT_EQ(list.AddSorted(Sized(c.add), c.order), c.at) << c.order;
        EXPECT_EQ(list.GetSize(), c.sizes.size() + 1);
        EXPECT_EQ(list[c.at].GetSize(), c.add);
    }
    const QString dir = tavlex_test::MakeTempSubdir("paths");
    CFileEntryList up, down;
    for (const char* name : {"b", "a", "C", "c"}) {
        up.AddSorted(Sized(1, dir + "/" + name), CFileEntryList::ByPathAscending);
        down.AddSorted(Sized(1, dir + "/" + name), CFileEntryList::ByPathDescending);
    }
    QStringList ups, downs;
    for (const CFileEntry& e : up) ups << e.GetFileName();
    for (const CFileEntry& e : down) downs << e.GetFileName();
    EXPECT_EQ(ups, (QStringList{"C", "a", "b", "c"}));   // case counts
    EXPECT_EQ(downs, (QStringList{"c", "b", "a", "C"}));
}

TEST(CFileEntryList, ScanFolderListsFoldersBeforeTheirContentsAndFilesLast) {
    const QString root = MakeTree();
    CFileEntryList list;
    std::atomic<long> counter{0};
    const int added = list.ScanFolder(root + "/", "*.URL", true, 0, true, nullptr, &counter);
    QStringList paths;
    for (const CFileEntry& e : list) paths << e.GetPath().mid(root.size() + 1);
    EXPECT_EQ(paths, (QStringList{"only", "inner", "inner/w.url", "sub1", "deeper", "deeper/z.url", "sub1/y.url",
                                  "sub2", "sub2/x.url", ".h.url", "B.URL", "a.url", "link.url"})
                         .replaceInStrings(QRegularExpression("^inner"), "only/inner")
                         .replaceInStrings(QRegularExpression("^deeper"), "sub1/deeper"));
    EXPECT_EQ(added, 13);
    EXPECT_EQ(counter.load(), 13);

    CFileEntryList filesOnly;
    std::atomic<bool> abort{false};
    ASSERT_EQ(filesOnly.ScanFolder(root + "/", "*.txt", false, 0, false, &abort, nullptr), 1);
    EXPECT_EQ(filesOnly.GetAt(0).GetFileName(), "c.txt");
    abort = true;
    EXPECT_EQ(filesOnly.ScanFolder(root + "/", "*.txt", false, 0, false, &abort, nullptr), 0)
        << "an abort seen in the folder pass skips the files";
}

} // namespace
