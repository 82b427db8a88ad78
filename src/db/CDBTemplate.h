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

    // Which file a name stood for when it was made.
    struct FileIdentity {
        quint64 device = 0, inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // Writes the template as a new file of its own at path, in a folder
    // others may write too: whatever stands there under that name, unless a
    // folder, is removed first (a link itself, never what it names), and the
    // file is created anew, never through a link (readable by the owner
    // alone). Refused when either cannot be done; a file that failed part
    // way is removed. identity (when given) tells the file made.
    static Result WriteFresh(const QString& path, QString* error = nullptr, FileIdentity* identity = nullptr);
    // The identity of the regular file path names now, not through a link;
    // false when there is none.
    static bool IdentityOf(const QString& path, FileIdentity& identity);
};
