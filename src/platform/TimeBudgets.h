#pragma once
// The time budgets of long work, named once. Work whose length grows with the
// file is cut into pieces that fit them, so that the window never waits as
// long as the tenth of a second a user notices and no writer keeps the others
// (the checks, another program) out of the file for long. Every loop, pump
// and batch of the program takes its times from here.

namespace TimeBudget {

// How long one step of work on the window's thread may run before the
// window's events get their turn.
inline constexpr int kStepMs = 40;
// How often long work on the window's thread lets the window's events in.
inline constexpr int kEventsEveryMs = 33;
// How often long work shows its progress (about 30 times a second).
inline constexpr int kProgressEveryMs = 33;
// While work runs beside it, how long the window's thread waits for it before
// it turns its events again: input is answered at once meanwhile.
inline constexpr int kBesideTurnMs = 5;
// How long one batch of a writer may hold the file's write lock, its commit
// included, before other writers get their turn.
inline constexpr int kWriteLockMs = 250;
// Work that outlasts this shows its progress dialog; shorter work shows none.
inline constexpr int kDialogDelayMs = 300;
// A writer that meets a busy file tries again after this pause.
inline constexpr int kBusyPauseMs = 5;

} // namespace TimeBudget
