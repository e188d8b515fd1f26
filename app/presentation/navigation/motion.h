#pragma once
// One switch for every transition of the interface. Tests (and users who ask the system for reduced
// motion) turn animations off; every animation then jumps straight to its end state.
#include <chrono>

namespace kav::app {

bool animationsEnabled();
void setAnimationsEnabled(bool enabled);

// `duration` when animations are on, zero otherwise.
int animationMs(std::chrono::milliseconds duration);

} // namespace kav::app
