/*
 * Encodes and decodes the bookmark drag payload and serves it as mime data. Qt asks through
 * retrieveData, which renders BuildPayload(m_ids) into an in-memory buffer by way of
 * OnRenderFileData. A drop side checks and decodes the bytes with HasMarker and ParsePayload.
 */
#include "views/CUrlDataSource.h"

#include <QBuffer>
#include <QtEndian>

QString CUrlDataSource::MimeType() { return QStringLiteral("application/x-tavlex-dragdrop"); }

CUrlDataSource::CUrlDataSource(QWidget* source) : m_source(source) {}

QByteArray CUrlDataSource::BuildPayload(const QVector<quint32>& ids) {
    // Example: ids {7, 9} give the 15 marker bytes, then 02 00 00 00, 07 00 00 00 and 09 00 00 00,
    // 27 bytes in all.
    QByteArray out(kMarker, kMarkerSize);
    char word[4];
    qToLittleEndian<quint32>(quint32(ids.size()), word);
    out.append(word, 4);
    for (quint32 id : ids) {
        qToLittleEndian<quint32>(id, word);
        out.append(word, 4);
    }
    return out;
}

bool CUrlDataSource::HasMarker(const QByteArray& data) {
    return data.size() >= kMarkerSize && data.left(kMarkerSize) == QByteArray(kMarker, kMarkerSize);
}

bool CUrlDataSource::ParsePayload(const QByteArray& data, QVector<quint32>& ids) {
    ids.clear();
    // The data must hold at least the marker and the 4-byte count.
    if (!HasMarker(data) || data.size() < kMarkerSize + 4) return false;
    const quint32 count = qFromLittleEndian<quint32>(data.constData() + kMarkerSize);
    // The count must match the bytes that follow it, exactly.
    if ((quint64(data.size()) - kMarkerSize - 4) != quint64(count) * 4) return false;
    ids.reserve(int(count));
    for (quint32 i = 0; i < count; ++i)
        ids.append(qFromLittleEndian<quint32>(data.constData() + kMarkerSize + 4 + 4 * i));
    return true;
}

bool CUrlDataSource::OnRenderFileData(unsigned format, QIODevice& file) const {
    if (format != CF_TEXT) return false;
    const QByteArray payload = BuildPayload(m_ids);
    // A short write counts as failure.
    return file.write(payload) == payload.size();
}

QStringList CUrlDataSource::formats() const { return {MimeType()}; }

bool CUrlDataSource::hasFormat(const QString& mimeType) const { return mimeType == MimeType(); }

// The requested QMetaType is ignored; the payload is always returned as a QByteArray.
QVariant CUrlDataSource::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType != MimeType()) return QVariant();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!OnRenderFileData(CF_TEXT, buffer)) return QVariant();
    return bytes;
}
