#include "check/CUiPost.h"

#include "platform/MessageSeam.h"

#include <QCoreApplication>
#include <QThread>

void CUiPost::MessageBox(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;   // no UI to tell
    if (QThread::currentThread() == app->thread()) {
        platform::TxMessageBox(text, AppTitle(), platform::MB_OK);   // the user's own command
        return;
    }
    // A check's: with the other checks' boxes, one after another.
    platform::PostMessageBox(text, AppTitle());
}

QString CUiPost::AppTitle() { return QStringLiteral("Tavlex"); }
