#include "check/CCheckLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

CCheckLog::CCheckLog(const QString& path) : m_path(path.isEmpty() ? DefaultPath() : path) {}

CCheckLog::~CCheckLog() {
    if (m_fd >= 0) ::close(m_fd);
}

QString CCheckLog::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/CheckLog.txt");
}

bool CCheckLog::Open() {
    if (m_bOpen) return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    if (::stat(name.constData(), &st) == 0 && st.st_size > kMaxSize) flags |= O_TRUNC;
    m_fd = ::open(name.constData(), flags, 0644);
    m_bOpen = m_fd >= 0;
    return m_bOpen;
}

bool CCheckLog::Append(const QString& line) {
    if (!Open()) return false;
    QByteArray bytes = line.toUtf8();
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    // One write at the end of the file: appending writers never interleave inside a line.
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk cut the line: what it wrote goes again, no cut line stays.
            struct stat st {};
            if (done > 0 && ::fstat(m_fd, &st) == 0 && st.st_size >= done) {
                [[maybe_unused]] const int cut = ::ftruncate(m_fd, st.st_size - done);
            }
            return false;
        }
        done += n;
    }
    return true;
}

bool CCheckLog::ReadAll(QString& text) const {
    QFile file(m_path);
    if (!file.exists()) return true;   // nothing logged yet
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    bool cut = false;
    if (size > kMaxSize) {
        file.seek(size - kMaxSize);
        cut = true;
    }
    QByteArray bytes = file.readAll();
    if (cut) {
        // Start at a whole line.
        const int nl = bytes.indexOf('\n');
        bytes = nl >= 0 ? bytes.mid(nl + 1) : QByteArray();
    }
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (i == lines.size() - 1 && l.isEmpty()) break;   // the last line's end
        if (l.endsWith('\r')) l.chop(1);
        text += QString::fromUtf8(l) + QStringLiteral("\r\n");
    }
    return true;
}

QString CCheckLog::FormatLine(const QString& address, bool ok, const QString& reason) {
    // One check, one line: a line break inside an address or a reason (an
    // imported value may carry one: CR, LF, NEL, U+2028, U+2029) and every
    // other control character becomes a blank, so no text of the bookmark
    // can start a line of its own.
    auto oneLine = [](QString text) {
        for (QChar& c : text) {
            const QChar::Category cat = c.category();
            if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
                c = QLatin1Char(' ');
        }
        return text;
    };
    return QStringLiteral("%1,  %2%3\n")
        .arg(oneLine(address), ok ? QStringLiteral("OK!") : QStringLiteral("ERROR!"),
             ok ? QString() : QStringLiteral(",  ") + oneLine(reason));
}
