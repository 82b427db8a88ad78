#pragma once
// The program's notification sink: boxes and sounds on the UI thread, mail
// through CMapiMail on the calling thread, copies written as received.

#include "check/IUrlActionSink.h"

class CUrlActionSink : public IUrlActionSink {
public:
    static CUrlActionSink& instance();

    void ShowMessage(const QString& text) override;
    void PlayWave(const QString& path) override;
    void SendMail(const QString& recipient, const QString& subject, const QString& body) override;
    bool SaveCopy(const QString& path, const QByteArray& bytes) override;
    bool SaveCopyFrom(const QString& path, QIODevice& source) override;
};
