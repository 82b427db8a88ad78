/*
 * Builds a new bookmark file from the template stored as a Qt resource, with the digest of the
 * configured password put into its header's user version. WriteFile writes the template over a
 * path through a checked writer and refuses an existing file that lacks the owner-write bit.
 * WriteFresh removes whatever stands at the path, creates the file anew and can report the new
 * file's device and inode, the same pair IdentityOf reads for any path. Both return NoTemplate
 * when the resource is missing or too short for the header. Write is WriteFile reduced to true for
 * Ok.
 */
#include "db/CDBTemplate.h"

#include "db/CQDDBConnect.h"
#include "db/DBPasswordDigest.h"
#include "platform/CCheckedFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Returns empty when the resource cannot be opened or is shorter than 64 bytes; callers take empty
// to mean no template.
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
    // Byte i takes bits 24-8i upward: a digest of 0x11223344 gives 0x11, 0x22, 0x33, 0x44 at
    // offsets 60 to 63.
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
    platform::CCheckedFileWriter out(path);
    if (!out.Open()) {
        if (error) *error = out.Reason();
        return CannotCreate;
    }
    if (!out.Write(data) || !out.Commit()) {
        if (error) *error = out.Reason();
        return WriteFailed;
    }
    return Ok;
}

namespace {
QString TemplateErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
} // namespace

bool CDBTemplate::IdentityOf(const QString& path, FileIdentity& identity) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link or any file that is not regular gives false,
    // and identity is left as it was.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identity = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

CDBTemplate::Result CDBTemplate::WriteFresh(const QString& path, QString* error, FileIdentity* identity) {
    const QByteArray data = Data();
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("The built-in bookmark file template is missing.");
        return NoTemplate;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (error) *error = QStringLiteral("a folder of that name is in the way");
            return CannotCreate;
        }
        // The old entry goes first so that O_EXCL can create the file; ENOENT counts as done,
        // since the entry may vanish between lstat and unlink.
        if (::unlink(name.constData()) != 0 && errno != ENOENT) {
            if (error) *error = TemplateErrnoText(errno);
            return CannotCreate;
        }
    } else if (errno != ENOENT) {
        if (error) *error = TemplateErrnoText(errno);
        return CannotCreate;
    }
    // O_EXCL with O_NOFOLLOW fails rather than write through a link or into a file that appeared
    // after the unlink; 0600 keeps the new file to its owner.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = TemplateErrnoText(errno);
        return CannotCreate;
    }
    struct stat made {};
    // fstat on the descriptor names the file this call created, whatever the path comes to name
    // later.
    bool ok = ::fstat(fd, &made) == 0;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // An interrupted write is retried; a short one moves done on and loops; zero bytes counts
        // as failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    // The error is kept before close can change errno; EIO stands in when errno is zero.
    const int writeErrno = ok ? 0 : (errno ? errno : EIO);
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed) {
        if (error) *error = TemplateErrnoText(ok ? errno : writeErrno);
        ::unlink(name.constData());
        return WriteFailed;
    }
    if (identity) *identity = {quint64(made.st_dev), quint64(made.st_ino)};
    return Ok;
}
