#pragma once
// Where the window tests put their screenshots: build/screens.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace uikit_test {

inline QString ScreenDir() {
    QString build = qEnvironmentVariable("TAVLEX_BINARY_DIR");
    if (build.isEmpty())  // the test binary lives in build/tests/uikit
        build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../..")).absolutePath();
    const QString dir = build + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

} // namespace uikit_test
