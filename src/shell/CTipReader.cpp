/*
 * Reads tips one line at a time from a tips file and remembers across runs where reading stopped.
 * The constructor picks the file and restores the byte offset from Tip\FilePos. If the file's
 * modification-time text differs from Tip\TimeStamp, it starts at offset 0 and stores the new text
 * instead. It then reads the first tip. ReadNextTip skips rejected lines and wraps to the start
 * once, and Close (also run by the destructor) writes the offset back. Read and seek failures go
 * to a replaceable reporter, or to a message box when none is set.
 */
#include "shell/CTipReader.h"

#include "platform/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "util/PathUtil.h"

#include <QDateTime>
#include <QFileInfo>

#include <climits>
#include <ctime>

namespace shell {

namespace {
const QString kTip = QStringLiteral("Tip");
// Every settings read and write in this file goes through this one shared store.
platform::SettingsStore& tipStore() { return platform::SettingsStore::instance(); }
// A function-local static, so the hook exists before any reader is made; it stays empty until
// SetTroubleReporter fills it, and trouble() tests for that.
std::function<void()>& Reporter() {
    static std::function<void()> report;
    return report;
}
// A tip line begins with anything but a blank, a TAB, a line end or ";".
bool IsTipLine(const QByteArray& line) {
    // An empty array means no line, and the check keeps line[0] in range.
    if (line.isEmpty()) return false;
    const char c = line[0];
    return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';';
}
} // namespace

// Replaces any earlier reporter; an empty function brings back the message box.
void CTipReader::SetTroubleReporter(std::function<void()> report) { Reporter() = std::move(report); }

QString CTipReader::DefaultPath() {
    // A located tips.txt wins; otherwise the name is appended to the program's folder, cut to 255
    // characters first.
    const QString shipped = FindProgramFile(QStringLiteral("tips.txt"));
    return shipped.isEmpty() ? GetPathFolder(GetModulePath()).left(255) + QStringLiteral("tips.txt") : shipped;
}

QString CTipReader::TimeText(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QString();
    // Seconds since the epoch are turned into local time, so a time-zone change also alters the
    // text and sends the next reader back to the first tip.
    const std::time_t t = std::time_t(info.lastModified().toSecsSinceEpoch());
    char buf[64] = {};
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &local);
    return QString::fromLatin1(buf).trimmed();
}

CTipReader::CTipReader(const QString& path) {
    // A given path is used only if it exists; otherwise the program's default file is used.
    const QString file = !path.isEmpty() && QFileInfo::exists(path) ? path : DefaultPath();
    m_file.setFileName(file);
    // On failure the file stays closed, so IsOpen() is false and every later ReadNextTip returns
    // false.
    if (!QFileInfo(file).isFile() || !m_file.open(QIODevice::ReadOnly)) {
        m_tip = QString::fromLatin1(kNoFile);
        return;
    }
    // The saved offset, or 0 when none is stored.
    qint64 pos = tipStore().GetProfileInt(kTip, QStringLiteral("FilePos"), 0);
    const QString stamp = TimeText(file);
    // A different stamp means the file changed, so the old offset could point into other content;
    // reading restarts at 0 and the new stamp is saved at once.
    if (stamp != tipStore().GetProfileString(kTip, QStringLiteral("TimeStamp"))) {
        pos = 0;
        tipStore().WriteProfileString(kTip, QStringLiteral("TimeStamp"), stamp);
    }
    // On a negative or unseekable offset no tip is read, so Tip() stays empty.
    if (pos < 0 || !m_file.seek(pos)) trouble();
    else ReadNextTip();
}

// Saving the offset here makes the next reader start after the last tip shown.
CTipReader::~CTipReader() { Close(); }

void CTipReader::Close() {
    if (!m_file.isOpen()) return;
    // The store takes an int, so offsets above INT_MAX are clamped.
    tipStore().WriteProfileInt(kTip, QStringLiteral("FilePos"), int(qMin<qint64>(m_file.pos(), INT_MAX)));
    m_file.close();
}

void CTipReader::trouble() {
    if (Reporter()) Reporter()();
    else platform::TxMessageBox(QString::fromLatin1(kTrouble), QString(), platform::MB_OK);
}

bool CTipReader::readLine(QByteArray& line) {
    // At most 999 bytes; the rest of a longer line counts as the next line,
    // and a cut never splits a character.
    line = m_file.readLine(kMaxLine + 1);
    if (line.isEmpty()) return false;
    if (line.size() > kMaxLine) {
        // Seeking back by the surplus leaves those bytes for the next call.
        m_file.seek(m_file.pos() - (line.size() - kMaxLine));
        line.truncate(kMaxLine);
    }
    // Only a line cut at exactly kMaxLine without its '\n' can end inside a UTF-8 sequence. The
    // loop walks back over continuation bytes (10xxxxxx) to the lead byte, whose value gives the
    // sequence length. Example: a lead 0xE2 at index 997 followed by one continuation gives i=997
    // and need=3; 1000 > 999, so keep=997 and both bytes go back to the file.
    if (!line.endsWith('\n') && line.size() == kMaxLine) {
        int keep = int(line.size());
        int i = keep - 1;
        while (i > 0 && (quint8(line[i]) & 0xC0) == 0x80) --i;
        const quint8 lead = quint8(line[i]);
        const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + need > keep) keep = i;
        // With keep 0, cutting to nothing and seeking back the whole buffer would return the same
        // bytes on every call, so the line is left as it is.
        if (keep > 0 && keep < line.size()) {
            m_file.seek(m_file.pos() - (line.size() - keep));
            line.truncate(keep);
        }
    }
    return true;
}

bool CTipReader::ReadNextTip() {
    // A reader whose file failed to open answers false without touching Tip().
    if (!m_file.isOpen()) return false;
    bool wrapped = false;
    QByteArray line;
    for (;;) {
        if (readLine(line)) {
            // Comment, indented and blank lines are passed over.
            if (!IsTipLine(line)) continue;
            QString tip = QString::fromUtf8(line);
            // The tip keeps its line end; only a CRLF ending is reduced to '\n'.
            tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            m_tip = tip;
            return true;
        }
        // The end of the file: once back to its start, then stop.
        if (wrapped) break;
        // Reading began at the saved offset, so after the wrap the whole file is scanned once
        // more. Any tip line is therefore found, and a file with none stops at the second end.
        wrapped = true;
        if (!m_file.seek(0)) {
            trouble();
            break;
        }
    }
    // No tip line anywhere: Tip() becomes the no-file text.
    m_tip = QString::fromLatin1(kNoFile);
    return false;
}

} // namespace shell
