#pragma once
// An action sink that swallows every action of a check, so that no check
// opens a box, plays a sound, sends mail or saves a copy.

#include "check/IUrlActionSink.h"

namespace tavlex_test {

class NullActionSink : public IUrlActionSink {
public:
    void ShowMessage(const QString&) override {}
    void PlayWave(const QString&) override {}
    void SendMail(const QString&, const QString&, const QString&) override {}
    bool SaveCopy(const QString&, const QByteArray&) override { return true; }
};

} // namespace tavlex_test
