#include "check/CUiPost.h"

#include "platform/MessageSeam.h"

#include <QCoreApplication>
#include <QThread>

void CUiPost::Run(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;   // no UI to tell
    if (QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void CUiPost::MessageBox(const QString& text) {
    Run([text] { platform::TxMessageBox(text, AppTitle(), platform::MB_OK); });
}

QString CUiPost::AppTitle() { return QStringLiteral("Tavlex"); }
