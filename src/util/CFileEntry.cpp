/*
 * Describes one file with Windows-style attributes and computes two sums over its bytes that can
 * be spread across calls. ReadOn is the shared reader: each sum keeps its own byte counter, so a
 * limited call reads the next slice and restart begins again. The additive checksum adds
 * little-endian 32-bit words. The CRC-32 uses the table from CrcTable and is finished only at the
 * end of the file.
 */
#include "util/CFileEntry.h"

#include <QFile>

namespace {

const quint32* CrcTable() {
    static quint32 table[256];
    // Built on first use; each entry is the byte's value after eight shift steps of the reflected
    // CRC-32 polynomial.
    static bool ready = [] {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    return table;
}

} // namespace

void CFileEntry::SetFromFindData(const QFileInfo& info, const QString& folder, quint32 userValue) {
    m_path = folder + info.fileName();
    // A missing owner write permission maps to read-only and a leading dot to hidden. NORMAL is
    // used only when no other bit is set.
    quint32 attrs = 0;
    if (!(info.permissions() & QFileDevice::WriteOwner))
        attrs |= FILE_ATTRIBUTE_READONLY;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    if (info.isDir())
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    m_attributes = attrs ? attrs : quint32(FILE_ATTRIBUTE_NORMAL);
    m_size = info.isDir() ? 0 : quint64(info.size());
    // Where the file system gives no birth time, the metadata change time stands in.
    m_created = info.birthTime().isValid() ? info.birthTime().toLocalTime()
                                           : info.metadataChangeTime().toLocalTime();
    m_accessed = info.lastRead().toLocalTime();
    m_written = info.lastModified().toLocalTime();
    m_crcRead = 0;
    m_sumRead = 0;
    m_crcFinal = false;
    m_userValue = userValue;
}

void CFileEntry::SetFromPath(const QString& path, quint32 userValue) {
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return;
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    // The folder keeps its trailing slash: "/a/b.txt" gives folder "/a/" and name "b.txt", while a
    // bare "b.txt" gives an empty folder.
    SetFromFindData(info, slash < 0 ? QString() : path.left(slash + 1), userValue);
}

QString CFileEntry::GetFileName() const {
    const int slash = int(m_path.lastIndexOf(QLatin1Char('/')));
    return m_path.mid(slash + 1);
}

QString CFileEntry::GetDir() const {
    const int slash = int(m_path.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : m_path.left(slash + 1);
}

QString CFileEntry::GetFileTitle() const {
    const QString name = GetFileName();
    // The last dot splits the name: "x.tar.gz" gives title "x.tar" and extension ".gz", and
    // ".bashrc" gives an empty title.
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? name : name.left(dot);
}

QString CFileEntry::GetFileExt() const {
    const QString name = GetFileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : name.mid(dot);
}

template <class Fn>
bool CFileEntry::ReadOn(quint32& counter, quint32 maxBytes, const std::atomic<bool>* abort,
                        std::atomic<long>* progress, Fn consume) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const quint64 size = quint64(file.size());
    quint64 limit = size;
    if (maxBytes) {
        // A maxBytes of 0 reads to the end of the file. Otherwise the slice is rounded up to whole
        // words, so maxBytes 10 from counter 0 reads at most 12 bytes.
        const quint64 wanted = quint64(counter) + ((quint64(maxBytes) + 3) & ~quint64(3));
        if (wanted < limit)
            limit = wanted;
    }
    // With nothing to read, or a position that cannot be reached, the result only tells whether
    // the end had already been reached.
    if (counter >= limit || !file.seek(qint64(counter)))
        return counter >= size;
    char block[16384];
    while (counter < limit) {
        const qint64 want = qint64(qMin<quint64>(sizeof block, limit - counter));
        const qint64 got = file.read(block, want);
        if (got <= 0)
            break;
        consume(reinterpret_cast<const uchar*>(block), int(got));
        counter += quint32(got);
        if (progress)
            progress->fetch_add(long(got));
        // Abort is checked after each block, so up to 16384 more bytes may be consumed and counted
        // once it is set.
        if (abort && abort->load())
            break;
    }
    return counter >= size;
}

quint32 CFileEntry::ComputeChecksum(quint32 maxBytes, bool restart, const std::atomic<bool>* abort,
                                    std::atomic<long>* progress) {
    if (restart) {
        m_checksum = 0;
        m_sumRead = 0;
    }
    ReadOn(m_sumRead, maxBytes, abort, progress, [this](const uchar* p, int n) {
        // Blocks start on word boundaries; a last partial word counts its present bytes.
        for (int i = 0; i < n; i += 4) {
            quint32 w = 0;
            for (int k = 0; k < 4 && i + k < n; ++k)
                w |= quint32(p[i + k]) << (8 * k);
            // Example: bytes 01 02 03 04 05 add 0x04030201 and then 0x00000005, wrapping modulo
            // 2^32.
            m_checksum += w;
        }
    });
    return m_checksum;
}

quint32 CFileEntry::ComputeCrc32(quint32 maxBytes, bool restart, const std::atomic<bool>* abort,
                                 std::atomic<long>* progress) {
    if (restart) {
        m_crc = 0xFFFFFFFFu;
        m_crcRead = 0;
        m_crcFinal = false;
    }
    if (m_crcFinal)
        return m_crc;
    const quint32* table = CrcTable();
    const bool complete = ReadOn(m_crcRead, maxBytes, abort, progress, [this, table](const uchar* p, int n) {
        for (int i = 0; i < n; ++i)
            m_crc = table[(m_crc ^ p[i]) & 0xFF] ^ (m_crc >> 8);
    });
    // Inverted once, on the call that reads the end of the file.
    if (complete) {
        // An empty file arrives here at once, and ~0xFFFFFFFF gives 0. Later calls return the
        // stored value until restart.
        m_crc = ~m_crc;
        m_crcFinal = true;
    }
    return m_crc;
}
