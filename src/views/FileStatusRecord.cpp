/*
 * Formats a byte count as whole kilobytes followed by the exact byte total.
 */
#include "views/FileStatusRecord.h"

#include "util/TextUtil.h"

// Kilobytes truncate: 1,023 bytes shows as 0 KB.
QString FileStatusRecord::FormatSize(quint64 bytes) {
    return FormatThousands(qint64(bytes / 1024)) + QStringLiteral(" KB  (") + FormatThousands(qint64(bytes)) +
           QStringLiteral(" Bytes)");
}
