/*
 * Each Next advances the one file-wide seed and returns its bits 16 to 30; Reset sets the seed.
 */
#include "uikit/CAnimRandom.h"

namespace uikit {

namespace {
unsigned g_seed = 1;
}

int CAnimRandom::Next() {
    g_seed = g_seed * 214013u + 2531011u;
    return int((g_seed >> 16) & 0x7fff);
}

void CAnimRandom::Reset(unsigned seed) { g_seed = seed; }

} // namespace uikit
