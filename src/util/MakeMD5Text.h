#pragma once
// Password digests. No password is stored anywhere: files keep the first 30
// characters of the lower-case hex MD5 text of the password.

#include <QString>

// Lower-case hex MD5 of the text's UTF-8 bytes (32 characters).
QString MakeMD5Text(const QString& text);

// The stored form of a password: MakeMD5Text cut to its first 30 characters.
QString MakePasswordDigest(const QString& password);
