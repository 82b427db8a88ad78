#pragma once
// Plays a wave file for the check notifications and the sound test. Sound
// output lives on the UI thread: a player used on another thread checks the
// file at once and posts the playing to the UI thread. When a sound ends, the
// notify window (if any, and still alive) receives an event of
// NotifyEventType().

#include <QEvent>
#include <QString>

#include <memory>

class QObject;

class CWavePlayer {
public:
    // Error codes of the sound system; 0 is success.
    enum : quint32 {
        MCIERR_NONE = 0,
        MCIERR_DEVICE_NOT_READY = 276,
        MCIERR_FILE_NOT_FOUND = 275,
        MCIERR_INVALID_FILE = 296,
        MCIERR_CANNOT_PLAY = 305,
    };

    CWavePlayer();
    virtual ~CWavePlayer();
    CWavePlayer(const CWavePlayer&) = delete;
    CWavePlayer& operator=(const CWavePlayer&) = delete;

    quint32 OpenDevice();
    quint32 CloseDevice();
    quint32 Play(QObject* window, const QString& filePath);
    quint32 Stop();

    // Shows the error's text (or "Unknown Error") in a message box captioned
    // with the application's title; nothing for 0. Posted to the UI thread
    // when called on another thread.
    static void ShowMciError(quint32 error);
    // The text of an error code; empty when there is none.
    static QString MciErrorText(quint32 error);
    static QEvent::Type NotifyEventType();

    quint32 Device() const { return m_device; }
    quint32 Element() const { return m_element; }

    // Tests: pretend there is (or is not) an audio output. Reset with -1.
    static void SetAudioAvailableOverride(int available);

    struct Shared;

private:
    static bool OnUiThread();
    static bool AudioAvailable();
    static quint32 CheckWaveFile(const QString& filePath);

    quint32 m_device = 0;
    quint32 m_element = 0;
    std::shared_ptr<Shared> m_shared;
};
