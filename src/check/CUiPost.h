#pragma once
// Runs a piece of work on the UI thread without waiting for it: at once when
// already there, else queued to the application object.

#include <QString>

#include <functional>

class CUiPost {
public:
    static void Run(std::function<void()> work);
    // A message box with an OK button and the application's title.
    static void MessageBox(const QString& text);
    static QString AppTitle();
};
