#pragma once
// Where the notification actions of a check go. The engine decides which
// actions run and with which texts; a sink carries them out. The default
// sink posts message boxes and sounds to the UI thread and never waits.

#include <QByteArray>
#include <QIODevice>
#include <QString>

class IUrlActionSink {
public:
    virtual ~IUrlActionSink() = default;
    virtual void ShowMessage(const QString& text) = 0;
    virtual void PlayWave(const QString& path) = 0;
    virtual void SendMail(const QString& recipient, const QString& subject, const QString& body) = 0;
    // Writes a saved copy of a page; false when nothing was written.
    virtual bool SaveCopy(const QString& path, const QByteArray& bytes) = 0;
    // The same from a file that holds a page too long to keep in memory.
    virtual bool SaveCopyFrom(const QString& path, QIODevice& source) { return SaveCopy(path, source.readAll()); }
};
