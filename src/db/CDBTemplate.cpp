#include "db/CDBTemplate.h"

#include "db/CQDDBConnect.h"
#include "db/DBPasswordDigest.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray CDBTemplate::Data() {
    QFile res(QStringLiteral(":/template/UrlDBTemplate.tx"));
    if (!res.open(QIODevice::ReadOnly)) return {};
    QByteArray data = res.readAll();
    // The template was built with the shipped password; a new file must open
    // with the one configured here, so its digest goes into the header's
    // user version (four bytes, big-endian, at offset 60).
    constexpr int kUserVersionAt = 60;
    if (data.size() < kUserVersionAt + 4) return {};
    const QByteArray pwd = CQDDBConnect::DatabasePassword().toUtf8();
    const auto digest =
        quint32(tavlex_db::PasswordDigest(std::string_view(pwd.constData(), size_t(pwd.size()))));
    for (int i = 0; i < 4; ++i) data[kUserVersionAt + i] = char((digest >> (8 * (3 - i))) & 0xFF);
    return data;
}

bool CDBTemplate::Write(const QString& path, QString* error) { return WriteFile(path, error) == Ok; }

CDBTemplate::Result CDBTemplate::WriteFile(const QString& path, QString* error) {
    const QByteArray data = Data();
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("The built-in bookmark file template is missing.");
        return NoTemplate;
    }
    // Renaming over a file would replace it even without write permission;
    // a read-only bookmark file stays as it is.
    const QFileInfo existing(path);
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner)) {
        if (error) *error = QStringLiteral("The file is read-only.");
        return CannotCreate;
    }
    // Written beside the target and renamed over it at the end, so a copy
    // that fails half way leaves nothing behind.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = out.errorString();
        return CannotCreate;
    }
    if (out.write(data) != data.size()) {
        if (error) *error = out.errorString();
        out.cancelWriting();
        return WriteFailed;
    }
    if (!out.commit()) {
        if (error) *error = out.errorString();
        return WriteFailed;
    }
    return Ok;
}
