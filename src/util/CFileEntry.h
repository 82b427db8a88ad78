#pragma once
// The facts of one file: path, attributes, 64-bit size and times, with an
// optional running checksum and CRC-32 of its contents.

#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <atomic>

class CFileEntry {
public:
    // File attribute bits, with their Windows values; made up from the file's
    // mode: read-only when the owner may not write, hidden for dot names.
    enum : quint32 {
        FILE_ATTRIBUTE_READONLY = 0x01,
        FILE_ATTRIBUTE_HIDDEN = 0x02,
        FILE_ATTRIBUTE_DIRECTORY = 0x10,
        FILE_ATTRIBUTE_NORMAL = 0x80,
    };

    CFileEntry() = default;

    // info: an entry found in folder (ending with "/").
    void SetFromFindData(const QFileInfo& info, const QString& folder, quint32 userValue);
    // Looks the path up; leaves the entry unchanged when nothing is there.
    void SetFromPath(const QString& path, quint32 userValue);

    quint64 GetSize() const { return m_size; }
    quint32 GetSizeLow() const { return quint32(m_size & 0xFFFFFFFFu); }
    QDateTime GetCreationTime() const { return m_created; }
    QDateTime GetLastAccessTime() const { return m_accessed; }
    QDateTime GetLastWriteTime() const { return m_written; }
    bool IsReadOnly() const { return (m_attributes & FILE_ATTRIBUTE_READONLY) != 0; }
    bool IsDirectory() const { return m_attributes != 0xFFFFFFFFu && (m_attributes & FILE_ATTRIBUTE_DIRECTORY); }
    quint32 GetAttributes() const { return m_attributes; }
    QString GetPath() const { return m_path; }
    quint32 GetUserValue() const { return m_userValue; }
    void SetUserValue(quint32 v) { m_userValue = v; }

    // Parts of the path: the drive is always empty here; the directory keeps
    // its trailing "/"; the extension keeps its dot.
    QString GetDrive() const { return QString(); }
    QString GetDir() const;
    QString GetFileTitle() const;
    QString GetFileExt() const;
    QString GetFileName() const;

    // Read on from where the previous call stopped, at most maxBytes (rounded
    // up to a multiple of 4; 0 for the rest of the file); restart begins
    // afresh. The abort flag stops after the current block; progress is raised
    // by the bytes consumed. The CRC is final once the whole file was read.
    quint32 ComputeChecksum(quint32 maxBytes, bool restart, const std::atomic<bool>* abort = nullptr,
                            std::atomic<long>* progress = nullptr);
    quint32 ComputeCrc32(quint32 maxBytes, bool restart, const std::atomic<bool>* abort = nullptr,
                         std::atomic<long>* progress = nullptr);

private:
    template <class Fn>
    bool ReadOn(quint32& counter, quint32 maxBytes, const std::atomic<bool>* abort, std::atomic<long>* progress,
                Fn consume);

    quint32 m_userValue = 0;
    QString m_path;
    quint32 m_attributes = 0xFFFFFFFFu;
    quint64 m_size = 0;
    QDateTime m_created;
    QDateTime m_accessed;
    QDateTime m_written;
    quint32 m_checksum = 0;
    quint32 m_crc = 0xFFFFFFFFu;
    quint32 m_crcRead = 0;
    quint32 m_sumRead = 0;
    bool m_crcFinal = false;
};
