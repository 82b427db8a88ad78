/*
 * Keeps the services in force, falling back to a do-nothing default instance.
 */
#include "views/IFrameServices.h"

namespace {
IFrameServices g_none;
IFrameServices* g_current = &g_none;
} // namespace

IFrameServices& FrameServices() { return *g_current; }

void SetFrameServices(IFrameServices* services) { g_current = services ? services : &g_none; }

// Always returns true: with no dialog shown, nothing can cancel.
bool IFrameServices::RunSteps(const std::function<bool(StepProgress&)>& step) {
    StepProgress progress;
    while (step(progress)) {
    }
    return true;
}
