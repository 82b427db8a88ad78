/*
 * Parses a version resource block, a tree of nodes that each hold a 16-bit length, value length
 * and type, a NUL-ended UTF-16 key, padding to 4 bytes, a value, more padding and child nodes.
 * Reader reads little-endian values and yields 0 for any read past the block, so truncated data
 * ends keys and walks rather than overrunning. ParseBlock turns the root's 52-byte fixed value
 * into named texts, then walks the children: under StringFileInfo, tables and then their strings;
 * under any other child, each value read as pairs of 16-bit words in hex. Results accumulate in
 * m_entries; Load fetches the block through the platform layer.
 */
#include "util/CVersionInfoReader.h"

#include "platform/FileVersionInfo.h"

#include <QByteArray>
#include <QStringList>

namespace {

// One node of the block: length, value length, type, key, value, children.
struct Node {
    qint64 start = 0, end = 0;       // the node's bytes
    quint32 valueLength = 0, type = 0;
    QString key;
    qint64 value = 0;                // where the value starts
    qint64 children = 0;             // where the first child starts
};

struct Reader {
    const QByteArray& b;
    quint32 u16(qint64 at) const {
        if (at < 0 || at + 2 > b.size()) return 0;
        // Low byte first: bytes 0x34, 0x12 read as 0x1234.
        return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
    }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }
    // Rounds up to a multiple of 4: 13 becomes 16, 16 stays 16.
    static qint64 align4(qint64 at) { return (at + 3) & ~qint64(3); }

    // False when the node does not fit in [at, limit).
    bool node(qint64 at, qint64 limit, Node& n) const {
        if (at + 6 > limit) return false;
        const quint32 len = u16(at);
        // A length below 6 is refused, which also makes each sibling step in eachChild move
        // forward.
        if (len < 6 || at + len > limit) return false;
        n.start = at;
        n.end = at + len;
        n.valueLength = u16(at + 2);
        n.type = u16(at + 4);
        n.key.clear();
        qint64 p = at + 6;
        // The key ends at a NUL or at the node's end, whichever comes first.
        while (p + 2 <= n.end) {
            const quint32 c = u16(p);
            p += 2;
            if (!c) break;
            n.key += QChar(char16_t(c));
        }
        n.value = align4(p);
        // Text values count 16-bit characters, binary ones bytes.
        const qint64 valueBytes = n.type == 1 ? qint64(n.valueLength) * 2 : n.valueLength;
        n.children = align4(n.value + valueBytes);
        return true;
    }
    QString text(qint64 at, qint64 end) const {
        QString s;
        for (qint64 p = at; p + 2 <= end; p += 2) {
            const quint32 c = u16(p);
            if (!c) break;
            s += QChar(char16_t(c));
        }
        return s;
    }
    template <class Fn> void eachChild(const Node& parent, Fn fn) const {
        qint64 at = parent.children;
        Node child;
        // The first child that does not fit ends the walk and drops any siblings after it.
        while (at < parent.end && node(at, parent.end, child)) {
            fn(child);
            at = align4(child.end);
        }
    }
};

QString Version(quint32 ms, quint32 ls) {
    return QStringLiteral("%1.%2.%3.%4").arg(ms >> 16).arg(ms & 0xFFFF).arg(ls >> 16).arg(ls & 0xFFFF);
}

// Lowercase hex without prefix or padding.
QString Hex(quint32 v) { return QString::number(v, 16); }

} // namespace

QString CVersionInfoReader::FlagsText(quint32 flags) {
    if (!flags) return QStringLiteral("0");
    static const char* const names[] = {"VS_FF_DEBUG", "VS_FF_PRERELEASE", "VS_FF_PATCHED",
                                        "VS_FF_PRIVATEBUILD", "VS_FF_INFOINFERRED", "VS_FF_SPECIALBUILD"};
    QStringList parts;
    // Bits above the low six come first as one hex part: 0x101 gives "0x101 (0x100 |
    // VS_FF_DEBUG)", and 0x21 gives "0x21 (VS_FF_DEBUG | VS_FF_SPECIALBUILD)".
    if (flags & ~0x3Fu) parts << QStringLiteral("0x") + Hex(flags & ~0x3Fu);
    for (int i = 0; i < 6; ++i)
        if (flags & (1u << i)) parts << QString::fromLatin1(names[i]);
    return QStringLiteral("0x%1 (%2)").arg(Hex(flags), parts.join(QStringLiteral(" | ")));
}

QString CVersionInfoReader::FileOSText(quint32 os) {
    static const struct { quint32 v; const char* name; } names[] = {
        {0, "VOS_UNKNOWN"}, {1, "VOS__WINDOWS16"}, {2, "VOS__PM16"}, {3, "VOS__PM32"}, {4, "VOS__WINDOWS32"},
        {0x10000, "VOS_DOS"}, {0x10001, "VOS_DOS_WINDOWS16"}, {0x10004, "VOS_DOS_WINDOWS32"},
        {0x20000, "VOS_OS216"}, {0x20002, "VOS_OS216_PM16"}, {0x30000, "VOS_OS232"},
        {0x30003, "VOS_OS232_PM32"}, {0x40000, "VOS_NT"}, {0x40004, "VOS_NT_WINDOWS32"},
    };
    // Only exact values match; a combination absent from the table is unknown.
    for (const auto& n : names)
        if (n.v == os) return QString::fromLatin1(n.name);
    return QStringLiteral("Unknown FileOS");
}

QString CVersionInfoReader::FileTypeText(quint32 type, quint32 subtype) {
    static const char* const drv[] = {"VFT2_UNKNOWN", "VFT2_DRV_PRINTER", "VFT2_DRV_KEYBOARD",
                                      "VFT2_DRV_LANGUAGE", "VFT2_DRV_DISPLAY", "VFT2_DRV_MOUSE",
                                      "VFT2_DRV_NETWORK", "VFT2_DRV_SYSTEM", "VFT2_DRV_INSTALLABLE",
                                      "VFT2_DRV_SOUND", "VFT2_DRV_COMM", "VFT2_DRV_INPUTMETHOD"};
    static const char* const font[] = {"VFT2_FONT_RASTER", "VFT2_FONT_VECTOR", "VFT2_FONT_TRUETYPE"};
    QString name;
    switch (type) {
    case 0: name = QStringLiteral("VFT_UNKNOWN"); break;
    case 1: name = QStringLiteral("VFT_APP"); break;
    case 2: name = QStringLiteral("VFT_DLL"); break;
    case 3: name = QStringLiteral("VFT_DRV"); break;
    case 4: name = QStringLiteral("VFT_FONT"); break;
    case 5: name = QStringLiteral("VFT_VXD"); break;
    case 7: name = QStringLiteral("VFT_STATIC_LIB"); break;
    default: name = QStringLiteral("Unknown FileType"); break;
    }
    QString sub;
    if (type == 3) {
        // Driver subtypes index the table from 0 to 11: type 3, subtype 2 gives "VFT_DRV,
        // FileSubtype: VFT2_DRV_KEYBOARD".
        sub = subtype < 12 ? QStringLiteral("FileSubtype: ") + QString::fromLatin1(drv[subtype])
                           : QStringLiteral("Unknown FileSubtype: ") + Hex(subtype);
    } else if (type == 4) {
        // Font subtypes run from 1 to 3, hence the shift by one.
        sub = subtype >= 1 && subtype <= 3 ? QStringLiteral("FileSubtype: ") + QString::fromLatin1(font[subtype - 1])
                                           : QStringLiteral("Unknown FileSubtype: ") + Hex(subtype);
    } else if (subtype) {
        // Other types show a nonzero subtype only in hex and omit a zero one.
        sub = QStringLiteral("FileSubtype: ") + Hex(subtype);
    }
    return sub.isEmpty() ? name : name + QStringLiteral(", ") + sub;
}

void CVersionInfoReader::ParseBlock(const QByteArray& block) {
    const Reader r{block};
    Node root;
    if (!r.node(0, block.size(), root)) return;
    // The fixed information is 13 double words, 52 bytes, and must lie wholly inside the root
    // node.
    if (root.valueLength >= 52 && root.value + 52 <= root.end) {
        const qint64 v = root.value;
        auto dw = [&](int i) { return r.u32(v + 4 * i); };
        // Zero-padded to 8 hex digits.
        m_entries[QStringLiteral("SIGNATURE")] = QStringLiteral("%1").arg(dw(0), 8, 16, QLatin1Char('0'));
        m_entries[QStringLiteral("STRUCVERSION")] = QStringLiteral("%1.%2").arg(dw(1) >> 16).arg(dw(1) & 0xFFFF);
        m_entries[QStringLiteral("FILEVERSION")] = Version(dw(2), dw(3));
        m_entries[QStringLiteral("PRODUCTVERSION")] = Version(dw(4), dw(5));
        m_entries[QStringLiteral("FILEFLAGSMASK")] = dw(6) ? QStringLiteral("0x") + Hex(dw(6)) : QStringLiteral("0");
        m_entries[QStringLiteral("FILEFLAGS")] = FlagsText(dw(7));
        m_entries[QStringLiteral("FILEOS")] = FileOSText(dw(8));
        m_entries[QStringLiteral("FILETYPE")] = FileTypeText(dw(9), dw(10));
        // The two date words in hex, joined by a dot.
        m_entries[QStringLiteral("FILEDATE")] = QStringLiteral("%1.%2").arg(Hex(dw(11)), Hex(dw(12)));
    }
    r.eachChild(root, [&](const Node& info) {
        if (info.key == QLatin1String("StringFileInfo")) {
            r.eachChild(info, [&](const Node& table) {
                r.eachChild(table, [&](const Node& s) {
                    // A string overwrites an entry of the same name, including the fixed ones and
                    // those from earlier tables.
                    m_entries[s.key] = r.text(s.value, s.end);
                });
            });
        } else {
            r.eachChild(info, [&](const Node& var) {
                QString pairs;
                // Here the value length counts bytes and is clipped to the node end.
                const qint64 end = qMin(var.end, var.value + qint64(var.valueLength));
                // Each 4 bytes become 8 hex digits, words 0x0409 and 0x04b0 giving "040904b0";
                // several pairs run together without separator.
                for (qint64 p = var.value; p + 4 <= end; p += 4)
                    pairs += QStringLiteral("%1%2").arg(r.u16(p), 4, 16, QLatin1Char('0'))
                                 .arg(r.u16(p + 2), 4, 16, QLatin1Char('0'));
                m_entries[var.key] = pairs;
            });
        }
    });
}

bool CVersionInfoReader::Load() {
    // Entries are never cleared, so a failed load leaves those from earlier loads.
    if (platform::GetFileVersionInfoSize(m_strPath) == 0) return false;
    QByteArray block;
    if (!platform::GetFileVersionInfo(m_strPath, block)) return false;
    ParseBlock(block);
    return true;
}

QString CVersionInfoReader::GetValue(const QString& name) {
    // Every lookup reloads the file.
    if (!Load()) return QString();
    return m_entries.value(name);
}
