#pragma once
// The HTTP proxy of the SystemOption settings, as a check uses it.

#include <QString>

class CUrlChecker;

struct CProxySettings {
    bool useProxy = false;
    QString server;
    int port = 0;
    QString user;
    QString password;

    static CProxySettings Read();
    void ApplyTo(CUrlChecker& engine) const;
    // The clear text of a protected setting.
    static QString ReadProtectedString(const QString& section, const QString& entry);
};
