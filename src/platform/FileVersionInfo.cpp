/*
 * Reads a whole file of at most 256 MiB and walks its PE headers to the first version resource,
 * returning those bytes or nothing. Every read goes through Bytes, which turns an out-of-range
 * offset into a sticky failure flag, so the walk checks ok at each stage instead of after every
 * read. Offsets inside the image are relative virtual addresses, and the section table converts
 * them to file offsets before use.
 */
#include "platform/FileVersionInfo.h"

#include <QFile>

#include <cstring>

namespace platform {

namespace {

constexpr quint32 kRtVersion = 16;
constexpr qint64 kMaxFile = 256 * 1024 * 1024;

// Little-endian reads that fail instead of running off the end.
struct Bytes {
    const QByteArray& b;
    bool ok = true;
    quint32 u16(qint64 at) {
        if (at < 0 || at + 2 > b.size()) { ok = false; return 0; }
        return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
    }
    // Each half checks its own range, so a u32 read starting two bytes before the end fails on its
    // second half and clears ok.
    quint32 u32(qint64 at) { return u16(at) | u16(at + 2) << 16; }
};

struct Section {
    quint32 va, vsize, raw, rawSize;
};

// The version block of a PE image held in memory; empty when there is none.
QByteArray FindVersionBlock(const QByteArray& file) {
    Bytes r{file};
    // The 64 bytes cover the DOS header up to the field at 0x3C that holds the PE signature's
    // offset.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') return {};
    const qint64 pe = r.u32(0x3C);
    if (!r.ok || r.u32(pe) != 0x00004550) return {};   // "PE\0\0"
    const qint64 coff = pe + 4;
    const int nSections = int(r.u16(coff + 2));
    const qint64 optSize = r.u16(coff + 16);
    const qint64 opt = coff + 20;
    const quint32 magic = r.u16(opt);
    qint64 dirs = 0, nDirsAt = 0;
    // The data directory count and table sit at different offsets in the optional header of PE32
    // (0x10b) and PE32+ (0x20b).
    if (magic == 0x10b) { nDirsAt = opt + 92; dirs = opt + 96; }
    else if (magic == 0x20b) { nDirsAt = opt + 108; dirs = opt + 112; }
    else return {};
    // The resource table is data directory 2 (8 bytes per entry), so at least three directories
    // must exist.
    if (!r.ok || r.u32(nDirsAt) < 3) return {};
    const quint32 rsrcRva = r.u32(dirs + 2 * 8);
    if (!r.ok || rsrcRva == 0) return {};

    QList<Section> sections;
    const qint64 table = opt + optSize;
    for (int i = 0; i < nSections; ++i) {
        const qint64 s = table + qint64(i) * 40;
        // Each section header is 40 bytes: virtual size at 8, virtual address at 12, raw size at
        // 16, raw offset at 20.
        sections.push_back({r.u32(s + 12), r.u32(s + 8), r.u32(s + 20), r.u32(s + 16)});
    }
    if (!r.ok) return {};
    auto toOffset = [&](quint32 rva) -> qint64 {
        for (const Section& s : sections) {
            // An RVA counts as inside a section when it falls within the larger of the section's
            // two sizes; a result past the file's end is caught by the final bounds check.
            const quint32 span = qMax(s.vsize, s.rawSize);
            if (rva >= s.va && rva - s.va < span) return qint64(s.raw) + (rva - s.va);
        }
        return -1;
    };
    const qint64 base = toOffset(rsrcRva);
    if (base < 0) return {};

    // Three levels: type, name, language; the first entry of the wanted type.
    auto entryOf = [&](qint64 dir, bool wantType) -> qint64 {
        const int named = int(r.u16(dir + 12)), ids = int(r.u16(dir + 14));
        for (int i = 0; i < named + ids && r.ok; ++i) {
            const qint64 e = dir + 16 + qint64(i) * 8;
            const quint32 name = r.u32(e);
            // Only the type level filters by ID; the name and language levels take their first
            // entry.
            if (wantType && name != kRtVersion) continue;
            // With the high bit set, the entry's second word is a subdirectory's offset from the
            // resource base; otherwise it is a data entry's offset.
            return r.u32(e + 4);
        }
        return -1;
    };
    qint64 at = entryOf(base, true);
    for (int level = 0; level < 2; ++level) {
        // The type and name levels must lead to subdirectories, and the language level must lead
        // to a data entry, which is checked after the loop.
        if (at < 0 || !(at & 0x80000000)) return {};
        at = entryOf(base + (at & 0x7FFFFFFF), false);
    }
    if (at < 0 || (at & 0x80000000) || !r.ok) return {};
    const qint64 data = base + at;
    const quint32 dataRva = r.u32(data), size = r.u32(data + 4);
    const qint64 off = toOffset(dataRva);
    // The data entry holds an RVA and a size; a zero size or a span past the end of the file gives
    // an empty block.
    if (!r.ok || off < 0 || size == 0 || off + size > file.size()) return {};
    return file.mid(off, size);
}

QByteArray ReadBlock(const QString& path) {
    QFile f(path);
    // A file over kMaxFile is refused before readAll loads it into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFile) return {};
    return FindVersionBlock(f.readAll());
}

} // namespace

// Gives 0 on any failure, since ReadBlock returns an empty array then.
unsigned GetFileVersionInfoSize(const QString& path) { return unsigned(ReadBlock(path).size()); }

bool GetFileVersionInfo(const QString& path, QByteArray& data) {
    data = ReadBlock(path);
    return !data.isEmpty();
}

} // namespace platform
