#pragma once
// Message boxes asked for from any thread: shown on the UI thread without
// waiting for them, at once when already there, else queued to the
// application object.

#include <QString>

class CUiPost {
public:
    // A message box with an OK button and the application's title: at once
    // on the UI thread; from another thread posted, one after another and
    // at most six at once (platform::PostMessageBox).
    static void MessageBox(const QString& text);
    static QString AppTitle();
};
