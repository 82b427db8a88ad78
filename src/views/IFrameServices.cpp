#include "views/IFrameServices.h"

namespace {
IFrameServices g_none;
IFrameServices* g_current = &g_none;
} // namespace

IFrameServices& FrameServices() { return *g_current; }

void SetFrameServices(IFrameServices* services) { g_current = services ? services : &g_none; }
