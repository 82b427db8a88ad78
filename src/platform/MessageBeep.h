#pragma once
// The short warning sound of a refused action. Tests read how many sounded.

namespace platform {

enum : unsigned { MB_BEEP_OK = 0x0 };

void MessageBeep(unsigned type = MB_BEEP_OK);
// Beeps since the program started.
int BeepCount();

} // namespace platform
