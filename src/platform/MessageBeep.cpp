/*
 * Counts each MessageBeep call atomically, and sounds the toolkit beep only while a widget
 * application is running.
 */
#include "platform/MessageBeep.h"

#include <QApplication>

#include <atomic>

namespace platform {

namespace {
std::atomic<int> g_beeps{0};
} // namespace

void MessageBeep(unsigned) {
    ++g_beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int BeepCount() { return g_beeps.load(); }

} // namespace platform
