/*
 * Hashes a text's UTF-8 bytes with MD5 through QCryptographicHash and turns them into hex text; a
 * password digest keeps the first 30 characters of it.
 */
#include "util/MakeMD5Text.h"

#include <QCryptographicHash>

QString MakeMD5Text(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString MakePasswordDigest(const QString& password) { return MakeMD5Text(password).left(30); }
