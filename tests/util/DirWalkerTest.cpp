/*
 * Tests the directory walker, single file entries and the sorted entry list on real temporary
 * trees. MakeTree builds a fixed tree with a hidden file, extensions in both cases, a folder link
 * back to the root and a file link. RecordingWalker logs every callback relative to base and can
 * refuse or cancel through its fields. The entry tests read file facts and checksums computed in
 * chunks across calls; the list tests compare AddSorted's positions with a plain linear walk and
 * check ScanFolder's order and counts.
 */
#include "util/CDirWalker.h"
#include "util/CFileEntry.h"
#include "util/CFileEntryList.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders and writes bytes of 'x', truncating any existing file. Failures are
// not checked.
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
    // The folder link back to the root must not be followed; link.url links to a file and is
    // walked as a file.
    QFile::link(root, root + "/loop");
    QFile::link(root + "/a.url", root + "/link.url");
    return root;
}

class RecordingWalker : public CDirWalker {
public:
    using CDirWalker::CDirWalker;
    // Each event is "F " or "D " plus the path relative to base; folder paths end with '/'.
    QStringList events;
    // "-" matches no relative folder, so by default nothing is refused.
    QString stopFilesIn = "-", stopFoldersIn = "-";
    int cancelAfter = -1;
    QString base;
    // Strips the base prefix, so base must be set before Walk.
    QString Rel(const QString& p) const { return p.mid(base.size()); }
    // Returns false when the folder's parent equals stopFoldersIn. Searching from -2 skips the
    // trailing slash: for "root/sub1/deeper/" the parent part is "root/sub1/", which gives
    // "sub1/".
    bool OnFolder(const QString& path) override {
        events << "D " + Rel(path);
        // Cancel is called once the event count reaches cancelAfter.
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
    // Within a folder, files come first in byte order of their names (".", then upper case, then
    // lower case), then each subfolder is walked fully before the next. "*.url" matches B.URL,
    // c.txt is left out and the loop link is not entered.
    EXPECT_EQ(w.events, (QStringList{
        "F .h.url", "F B.URL", "F a.url", "F link.url",
        "D only/", "D only/inner/", "F only/inner/w.url",
        "D sub1/", "F sub1/y.url", "D sub1/deeper/", "F sub1/deeper/z.url",
        "D sub2/", "F sub2/x.url"}));
    // The 8 files are .h, B, a, link, w, y, z and x; the 5 folders are only, inner, sub1, deeper
    // and sub2.
    EXPECT_EQ(w.GetFileCount(), 8);
    EXPECT_EQ(w.GetFolderCount(), 5);
}

TEST(CDirWalker, RecurseOffStopsAndCancelRules) {
    const QString root = MakeTree();
    {
        // Without SetRecursive, subfolders are reported but not entered, and "*.*" also matches
        // c.txt.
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
        // The walk stops right after the second callback.
        w.cancelAfter = 2;
        w.Walk();
        EXPECT_EQ(w.events.size(), 2);
    }
    RecordingWalker empty("", "*");
    // An empty root becomes "/", because a trailing slash is always added.
    EXPECT_EQ(empty.RootFolder(), "/");
}

TEST(CFileEntry, FactsOfAFileAndAMissingOne) {
    const QString dir = tavlex_test::MakeTempSubdir("entry");
    Touch(dir + "/book.tx", 1234);
    // An owner-read-only file must report IsReadOnly.
    QFile::setPermissions(dir + "/book.tx", QFileDevice::ReadOwner);
    CFileEntry e;
    // The second argument is stored as the user value.
    e.SetFromPath(dir + "/book.tx", 7);
    EXPECT_EQ(e.GetPath(), dir + "/book.tx");
    EXPECT_EQ(e.GetSize(), 1234u);
    EXPECT_TRUE(e.IsReadOnly());
    EXPECT_FALSE(e.IsDirectory());
    EXPECT_EQ(e.GetUserValue(), 7u);
    EXPECT_EQ(e.GetDir(), dir + "/");
    EXPECT_EQ(e.GetFileName(), "book.tx");
    // The title drops the last extension, and the extension keeps its dot.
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
    // A missing path leaves the path empty, all attribute bits set and IsReadOnly true.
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
    // 0xCBF43926 is the standard CRC-32 check value for "123456789". The true flag starts over;
    // with false, a finished value is returned unchanged.
    EXPECT_EQ(e.ComputeCrc32(0, true), 0xCBF43926u);
    EXPECT_EQ(e.ComputeCrc32(0, false), 0xCBF43926u) << "a finished value stays";
    std::atomic<long> progress{0};
    // A limit of 3 is rounded up to one 4-byte word. The progress counter receives the bytes read,
    // and continuing with false reads the remaining 5, for 9 in all.
    e.ComputeCrc32(3, true, nullptr, &progress);   // rounded up to 4 bytes
    EXPECT_EQ(progress.load(), 4);
    EXPECT_EQ(e.ComputeCrc32(0, false, nullptr, &progress), 0xCBF43926u);
    EXPECT_EQ(progress.load(), 9);
    // "1234" + "5678" + "9": little-endian words, the last one partial.
    const quint32 sum = 0x34333231u + 0x38373635u + 0x39u;
    EXPECT_EQ(e.ComputeChecksum(0, true), sum);
    // A limit of 4 sums only the first word.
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
    // Inserts go before the first entry that is equal or later in the order. A list in another
    // order is walked from its start, so {30, 10} ascending takes 20 at index 0. Orders 0 and 9
    // append at the end.
    const struct { int order; QList<quint64> sizes; quint64 add; int at; } cases[] = {
        {CFileEntryList::BySizeAscending, {10, 20, 20, 30}, 20, 1},
        {CFileEntryList::BySizeAscending, {10, 20}, 40, 2},
        {CFileEntryList::BySizeDescending, {30, 20, 20, 10}, 20, 1},
        {CFileEntryList::BySizeDescending, {30, 20}, 5, 2},
        {CFileEntryList::BySizeAscending, {30, 10}, 20, 0},   // a list in another order: walked from its start
        {CFileEntryList::BySizeDescending, {10, 30}, 20, 0},
        {CFileEntryList::BySizeDescending, {10, 30}, 5, 2},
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
    // Upper-case "C" sorts before lower case, so paths are compared by code, not by case-folded
    // text.
    EXPECT_EQ(ups, (QStringList{"C", "a", "b", "c"}));   // case counts
    EXPECT_EQ(downs, (QStringList{"c", "b", "a", "C"}));
}

// Many sorted inserts, ties among them: each goes where the walk from the
// start would put it (before the first entry at or after it), also with
// reads and a change of an entry between them; 100,000 of them end in that order.
TEST(CFileEntryList, ManySortedInsertsTakeTheWalksPlaces) {
    const QString dir = tavlex_test::MakeTempSubdir("many");
    std::vector<CFileEntry> files;
    for (int i = 0; i < 500; ++i) {
        const QString p = dir + QString("/f%1").arg(i, 3, 10, QChar('0'));
        // 7919 and 500 share no factor, so the 500 files get distinct sizes 0 to 499.
        Touch(p, (i * 7919) % 500);
        CFileEntry e;
        e.SetFromPath(p, 0);
        files.push_back(e);
    }
    const auto before = [](const CFileEntry& a, const CFileEntry& b, int order) {   // a goes before b
        switch (order) {
        case CFileEntryList::BySizeAscending: return a.GetSize() < b.GetSize();
        case CFileEntryList::BySizeDescending: return a.GetSize() > b.GetSize();
        case CFileEntryList::ByPathAscending: return a.GetPath() < b.GetPath();
        default: return a.GetPath() > b.GetPath();
        }
    };
    const auto drawn = [&](int k) {
        // k * 37 mod 500 repeats every 500 draws, so every file is drawn six times in 3000, giving
        // ties; the user value k tells the copies apart.
        CFileEntry e = files[size_t((k * 37) % 500)];
        e.SetUserValue(quint32(k));
        return e;
    };
    for (int order : {CFileEntryList::BySizeAscending, CFileEntryList::BySizeDescending,
                      CFileEntryList::ByPathAscending, CFileEntryList::ByPathDescending}) {
        CFileEntryList list;
        std::vector<CFileEntry> walked;
        int wrongPlaces = 0;
        for (int k = 0; k < 3000; ++k) {
            const CFileEntry e = drawn(k);
            size_t at = 0;
            while (at < walked.size() && before(walked[at], e, order)) ++at;
            walked.insert(walked.begin() + qsizetype(at), e);
            if (list.AddSorted(e, order) != int(at)) ++wrongPlaces;
            // Every 700th insert, the returned index must hold the entry just added.
            if (k % 700 == 0) EXPECT_EQ(list.GetAt(int(at)).GetUserValue(), quint32(k));
            // A write through operator[] in mid-run; the positions of later inserts must still
            // match the walk.
            if (k == 1500) list[0].SetUserValue(list[0].GetUserValue());   // a change through the index
        }
        EXPECT_EQ(wrongPlaces, 0) << order;
        ASSERT_EQ(list.GetSize(), int(walked.size()));
        for (size_t i = 0; i < walked.size(); ++i)
            ASSERT_EQ(list[int(i)].GetUserValue(), walked[i].GetUserValue()) << order << " at " << i;

        // 100,000: the final order is the walk's (ties: the later first).
        CFileEntryList big;
        std::vector<int> expected;
        for (int k = 0; k < 100000; ++k) {
            big.AddSorted(drawn(k), order);
            expected.push_back(k);
        }
        // Expected order: a stable sort by the order, with ties broken by larger k first, which
        // matches inserting before equal entries.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const CFileEntry &ea = files[size_t((a * 37) % 500)], &eb = files[size_t((b * 37) % 500)];
            if (before(ea, eb, order)) return true;
            if (before(eb, ea, order)) return false;
            return a > b;
        });
        ASSERT_EQ(big.GetSize(), 100000);
        int k = 0, misplaced = 0;
        for (const CFileEntry& e : big) misplaced += e.GetUserValue() != quint32(expected[size_t(k++)]);
        EXPECT_EQ(misplaced, 0) << order;
    }
}

// Only regular files are files: a pipe, a socket, a device and a broken link
// by a matching name are neither walked nor listed.
TEST(CDirWalker, PipesSocketsDevicesAndBrokenLinksAreNoFiles) {
    const QString root = tavlex_test::MakeTempSubdir("special");
    Touch(root + "/plain.url");
    QFile::link(root + "/plain.url", root + "/link.url");
    // A named pipe, a link to a device, a broken link and a bound socket, all named to match
    // "*.url".
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.url").constData(), 0600), 0);
    QFile::link("/dev/null", root + "/device.url");
    QFile::link(root + "/missing", root + "/broken.url");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(root + "/socket.url");
    // The name must leave room for the terminating zero, which the zeroed address supplies.
    ASSERT_LT(size_t(name.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    RecordingWalker w(root, "*.url");
    w.base = root + "/";
    w.Walk();
    EXPECT_EQ(w.events, (QStringList{"F link.url", "F plain.url"}));
    CFileEntryList list;
    // ScanFolder likewise counts only the plain file and the link to it.
    EXPECT_EQ(list.ScanFolder(root + "/", "*", false, CFileEntryList::ByPathAscending, true), 2);
    ::close(fd);
}

TEST(CFileEntryList, ScanFolderListsFoldersBeforeTheirContentsAndFilesLast) {
    const QString root = MakeTree();
    CFileEntryList list;
    std::atomic<long> counter{0};
    // "*.URL" also matches lower-case names. Recursion is on, order 0 keeps scan order and folders
    // are included; the counter ends equal to the entries added.
    const int added = list.ScanFolder(root + "/", "*.URL", true, 0, true, nullptr, &counter);
    QStringList paths;
    for (const CFileEntry& e : list) paths << e.GetPath().mid(root.size() + 1);
    // Each folder comes before its contents, and the root's own files come last. The short names
    // are then expanded to full relative paths.
    EXPECT_EQ(paths, (QStringList{"only", "inner", "inner/w.url", "sub1", "deeper", "deeper/z.url", "sub1/y.url",
                                  "sub2", "sub2/x.url", ".h.url", "B.URL", "a.url", "link.url"})
                         .replaceInStrings(QRegularExpression("^inner"), "only/inner")
                         .replaceInStrings(QRegularExpression("^deeper"), "sub1/deeper"));
    EXPECT_EQ(added, 13);
    EXPECT_EQ(counter.load(), 13);

    CFileEntryList filesOnly;
    std::atomic<bool> abort{false};
    // With folders off and the abort flag false, only c.txt is listed.
    ASSERT_EQ(filesOnly.ScanFolder(root + "/", "*.txt", false, 0, false, &abort, nullptr), 1);
    EXPECT_EQ(filesOnly.GetAt(0).GetFileName(), "c.txt");
    abort = true;
    EXPECT_EQ(filesOnly.ScanFolder(root + "/", "*.txt", false, 0, false, &abort, nullptr), 0)
        << "an abort seen in the folder pass skips the files";
}

} // namespace
