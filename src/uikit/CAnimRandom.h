#pragma once
// The unseeded pseudo-random series that picks the opening effects: the
// classic linear congruential generator starting from seed 1, so every start
// of the program plays the same series of effects.

namespace uikit {

class CAnimRandom {
public:
    // 0 .. 32767.
    static int Next();
    // Back to the start of the series (tests).
    static void Reset(unsigned seed = 1);
};

} // namespace uikit
