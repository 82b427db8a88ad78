#include "db/CDBTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray CDBTemplate::Data() {
    QFile res(QStringLiteral(":/template/UrlDBTemplate.tx"));
    if (!res.open(QIODevice::ReadOnly)) return {};
    return res.readAll();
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
