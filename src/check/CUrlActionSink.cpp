#include "check/CUrlActionSink.h"

#include "check/CMapiMail.h"
#include "check/CUiPost.h"

#include "platform/CCheckedFileWriter.h"
#include "uikit/CommandDispatcher.h"
#include "util/CWavePlayer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <mutex>

CUrlActionSink& CUrlActionSink::instance() {
    static CUrlActionSink sink;
    return sink;
}

void CUrlActionSink::ShowMessage(const QString& text) { CUiPost::MessageBox(text); }

void CUrlActionSink::PlayWave(const QString& path) {
    // One player for all checks, kept to the end of the program: a check
    // thread ends right after its actions, and its own player would cut the
    // sound off. A new sound stops the one still playing.
    static std::mutex mutex;
    static CWavePlayer* player = new CWavePlayer;
    std::lock_guard<std::mutex> lock(mutex);
    player->Stop();
    player->CloseDevice();
    player->OpenDevice();
    player->Play(uikit::GetMainWnd(), path);
}

void CUrlActionSink::SendMail(const QString& recipient, const QString& subject, const QString& body) {
    CMapiMail mail;
    mail.AddRecipient(recipient);
    mail.SetSubject(subject);
    mail.SetBody(body);
    mail.Send(CMapiMail::MAPI_SILENT);
}

namespace {
// Writes a new copy beside earlier ones: never replaces one; a second copy
// in the same second gets a number before its extension. A copy cut by a
// full disk is not kept.
bool writeNewCopy(const QString& path, const std::function<bool(platform::CCheckedFileWriter&)>& write) {
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = QLatin1Char('.') + info.suffix();
    for (int n = 0; n < 1000; ++n) {
        platform::CCheckedFileWriter copy(n == 0 ? path : base + QLatin1Char('_') + QString::number(n) + suffix,
                                          platform::CCheckedFileWriter::CreateNew);
        if (copy.Open() && write(copy) && copy.Commit()) return true;
        if (copy.Errno() != EEXIST) return false;   // the folder is missing, not writable or full
    }
    return false;
}
} // namespace

bool CUrlActionSink::SaveCopy(const QString& path, const QByteArray& bytes) {
    return writeNewCopy(path, [&](platform::CCheckedFileWriter& copy) { return copy.Write(bytes); });
}

bool CUrlActionSink::SaveCopyFrom(const QString& path, QIODevice& source) {
    return writeNewCopy(path, [&](platform::CCheckedFileWriter& copy) {
        constexpr qint64 kPiece = 1024 * 1024;
        while (!source.atEnd()) {
            const QByteArray piece = source.read(kPiece);
            if (piece.isEmpty() || !copy.Write(piece)) return false;
        }
        return true;
    });
}
