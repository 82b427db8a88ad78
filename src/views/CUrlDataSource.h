#pragma once
// The data a drag of bookmarks carries: the 15 bytes "Tavlex DragDrop",
// a little-endian 32-bit count and that many 32-bit url_id values, rendered
// when a drop target asks for it. It travels under a type of this program
// only, so other programs are never handed the binary ids as text.

#include <QMimeData>
#include <QVector>

class QIODevice;
class QWidget;

class CUrlDataSource : public QMimeData {
    Q_OBJECT
public:
    enum : unsigned { CF_TEXT = 1 };
    static constexpr const char* kMarker = "Tavlex DragDrop";
    static constexpr int kMarkerSize = 15;
    // The type the payload is offered under (the drag's stand-in for CF_TEXT).
    static QString MimeType();

    explicit CUrlDataSource(QWidget* source = nullptr);

    void SetIds(const QVector<quint32>& ids) { m_ids = ids; }
    const QVector<quint32>& Ids() const { return m_ids; }
    // The list the drag started from.
    QWidget* Source() const { return m_source; }

    // Writes the payload for CF_TEXT; any other format is refused.
    bool OnRenderFileData(unsigned format, QIODevice& file) const;

    static QByteArray BuildPayload(const QVector<quint32>& ids);
    // The ids of a payload; false when it lacks the marker or its length does
    // not match its count (nothing is read from such data).
    static bool ParsePayload(const QByteArray& data, QVector<quint32>& ids);
    // Whether the data starts with the marker.
    static bool HasMarker(const QByteArray& data);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QVector<quint32> m_ids;
    QWidget* m_source;
};
