#include "check/CUiPost.h"

#include "platform/MessageSeam.h"

#include <QCoreApplication>
#include <QThread>

void CUiPost::MessageBox(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;   // no UI to tell
    auto show = [text] { platform::TxMessageBox(text, AppTitle(), platform::MB_OK); };
    if (QThread::currentThread() == app->thread()) {
        show();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(show), Qt::QueuedConnection);
}

QString CUiPost::AppTitle() { return QStringLiteral("Tavlex"); }
