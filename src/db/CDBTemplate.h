#pragma once
// The empty bookmark file built into the program. A new bookmark file is a
// byte-for-byte copy of it.

#include <QByteArray>
#include <QString>

class CDBTemplate {
public:
    // The template's bytes, stamped with the digest of the configured
    // database password; empty when the resource is missing.
    static QByteArray Data();
    // Writes the template to path, replacing any file there that its owner
    // may write (a read-only file is refused). On failure no
    // partial file is left behind, a file that was there is unchanged, and
    // error (when given) says why.
    static bool Write(const QString& path, QString* error = nullptr);

    enum Result { Ok, NoTemplate, CannotCreate, WriteFailed };
    // As Write, telling a file that could not be created from a copy that
    // failed part way.
    static Result WriteFile(const QString& path, QString* error = nullptr);
};
