/*
 * Plays a wave file through QSoundEffect objects, which are created, stopped and deleted only on
 * the UI thread; calls from other threads queue that work on the application object. Play and Stop
 * share a Shared block of mutex, current effect and generation counter, and each bumps the
 * generation so a queued start overtaken by a later call returns without playing. m_device and
 * m_element only hold nonzero ids marking the open and playing states. Errors appear as a message
 * box at once on the UI thread, or posted from other threads.
 */
#include "util/CWavePlayer.h"

#include "platform/MessageSeam.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMutex>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

namespace {
// -1 means no override; 0 or more forces availability off or on.
QAtomicInt g_audioOverride(-1);
QAtomicInt g_nextId(1);

quint32 NextId() {
    int id = g_nextId.fetchAndAddRelaxed(1);
    // Id 0 means none, so a counter that wraps to 0 is skipped.
    return id == 0 ? quint32(g_nextId.fetchAndAddRelaxed(1)) : quint32(id);
}
} // namespace

// State shared between the player and the work it posts to the UI thread.
struct CWavePlayer::Shared {
    QMutex mutex;
    QSoundEffect* effect = nullptr;   // lives on the UI thread
    quint64 generation = 0;           // bumped by every Play and Stop

    // UI thread only.
    void Close() {
        QSoundEffect* e = nullptr;
        {
            QMutexLocker lock(&mutex);
            // The pointer is taken under the lock but stopped outside it; deleteLater keeps the
            // effect alive while it may still be inside its own signal handler, which calls Close.
            e = effect;
            effect = nullptr;
        }
        if (e) {
            e->stop();
            e->deleteLater();
        }
    }
};

CWavePlayer::CWavePlayer() : m_shared(std::make_shared<Shared>()) {}

CWavePlayer::~CWavePlayer() {
    if (m_element)
        Stop();
    if (m_device)
        CloseDevice();
}

bool CWavePlayer::OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application every thread counts as a non-UI one.
    return app && QThread::currentThread() == app->thread();
}

void CWavePlayer::SetAudioAvailableOverride(int available) { g_audioOverride.storeRelaxed(available); }

bool CWavePlayer::AudioAvailable() {
    const int forced = g_audioOverride.loadRelaxed();
    if (forced >= 0)
        return forced != 0;
    return !QMediaDevices::audioOutputs().isEmpty();
}

quint32 CWavePlayer::CheckWaveFile(const QString& filePath) {
    QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.isFile())
        return MCIERR_FILE_NOT_FOUND;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return MCIERR_FILE_NOT_FOUND;
    const QByteArray head = file.read(12);
    // Only the RIFF and WAVE markers of the 12-byte header are checked; the format is left to the
    // sound effect.
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return MCIERR_INVALID_FILE;
    return MCIERR_NONE;
}

quint32 CWavePlayer::OpenDevice() {
    if (m_device)
        return 0;
    // The device list is only asked on the UI thread; elsewhere the posted
    // play reports a missing output.
    if (OnUiThread() && !AudioAvailable()) {
        ShowMciError(MCIERR_DEVICE_NOT_READY);
        return MCIERR_DEVICE_NOT_READY;
    }
    // No device handle is kept; the id only marks the open state.
    m_device = NextId();
    return 0;
}

quint32 CWavePlayer::CloseDevice() {
    if (!m_device)
        return 0;
    m_device = 0;
    return 0;
}

quint32 CWavePlayer::Play(QObject* window, const QString& filePath) {
    // Checked on the calling thread, so file errors are shown and returned at once on any thread.
    const quint32 fileError = CheckWaveFile(filePath);
    if (fileError) {
        ShowMciError(fileError);
        return fileError;
    }
    std::shared_ptr<Shared> shared = m_shared;
    quint64 generation;
    {
        QMutexLocker lock(&shared->mutex);
        generation = ++shared->generation;
    }
    // Guarded so a window destroyed before playback ends receives no event.
    QPointer<QObject> notify(window);

    // Runs on the UI thread; returns an error code.
    auto start = [shared, generation, notify, filePath]() -> quint32 {
        {
            QMutexLocker lock(&shared->mutex);
            if (shared->generation != generation)
                return MCIERR_NONE;   // stopped or replaced before it could start
        }
        // Any earlier effect is closed before the new one is made.
        shared->Close();
        if (!AudioAvailable())
            return MCIERR_DEVICE_NOT_READY;
        auto* effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(filePath));
        // A stop with the status still Ready posts the notify event; the effect is the connection
        // context, so the handler goes when it does.
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, notify]() {
            if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready && notify)
                QCoreApplication::postEvent(notify.data(), new QEvent(NotifyEventType()));
        });
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, shared]() {
            if (effect->status() != QSoundEffect::Error)
                return;
            bool current = false;
            {
                QMutexLocker lock(&shared->mutex);
                // An error from an effect already replaced or closed is ignored.
                current = shared->effect == effect;
            }
            if (current) {
                shared->Close();
                ShowMciError(MCIERR_CANNOT_PLAY);
            }
        });
        {
            QMutexLocker lock(&shared->mutex);
            // Published before play so the error handler can already see it as current.
            shared->effect = effect;
        }
        effect->play();
        return MCIERR_NONE;
    };

    if (OnUiThread()) {
        const quint32 error = start();
        if (error) {
            ShowMciError(error);
            return error;
        }
        // Reached only after a successful start, so the playing id marks real playback.
        m_element = NextId();
        return 0;
    }
    // Another thread: the file is known to be sound; the UI thread plays it
    // and shows any later error itself.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [start]() {
            if (const quint32 error = start())
                ShowMciError(error);
        }, Qt::QueuedConnection);
    } else {
        // Without an application nothing can be queued, and the playing state is left unchanged.
        return MCIERR_DEVICE_NOT_READY;
    }
    // Set although the queued start may still fail or be overtaken; such errors surface only as
    // message boxes.
    m_element = NextId();
    return 0;
}

quint32 CWavePlayer::Stop() {
    if (!m_element)
        return 0;
    std::shared_ptr<Shared> shared = m_shared;
    {
        QMutexLocker lock(&shared->mutex);
        // Bumped first so a start still queued sees a newer generation and does nothing.
        ++shared->generation;
    }
    if (OnUiThread())
        shared->Close();
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [shared]() { shared->Close(); }, Qt::QueuedConnection);
    m_element = 0;
    return 0;
}

QString CWavePlayer::MciErrorText(quint32 error) {
    switch (error) {
    case MCIERR_FILE_NOT_FOUND:
        return QStringLiteral("The specified file cannot be found. Make sure the path and filename are correct.");
    case MCIERR_INVALID_FILE:
        return QStringLiteral("The specified file is not a wave file or its format is not supported.");
    case MCIERR_DEVICE_NOT_READY:
        return QStringLiteral("No sound output device is available.");
    case MCIERR_CANNOT_PLAY:
        return QStringLiteral("The sound device cannot play the specified file.");
    default:
        // Unknown codes give empty text, which ShowMciError replaces with "Unknown Error".
        return QString();
    }
}

void CWavePlayer::ShowMciError(quint32 error) {
    // Code 0 means success and shows nothing.
    if (!error)
        return;
    QString text = MciErrorText(error);
    if (text.isEmpty())
        text = QStringLiteral("Unknown Error");
    auto show = [text]() {
        QString caption = QGuiApplication::applicationDisplayName();
        if (caption.isEmpty())
            caption = QCoreApplication::applicationName();
        platform::TxMessageBox(text, caption, platform::MB_OK);
    };
    if (OnUiThread()) {
        show();
    } else {
        // A check's sound: with the check's other boxes, one after another.
        QString caption = QGuiApplication::applicationDisplayName();
        if (caption.isEmpty())
            caption = QCoreApplication::applicationName();
        platform::PostMessageBox(text, caption);
    }
}

QEvent::Type CWavePlayer::NotifyEventType() {
    // Registered once on the first call; the function-local static makes that initialisation
    // happen a single time even across threads.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
