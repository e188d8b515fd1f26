#include "presentation/navigation/motion.h"

namespace kav::app {

namespace {
bool g_animationsEnabled = true;
}

bool animationsEnabled()
{
    return g_animationsEnabled;
}

void setAnimationsEnabled(bool enabled)
{
    g_animationsEnabled = enabled;
}

int animationMs(std::chrono::milliseconds duration)
{
    return g_animationsEnabled ? static_cast<int>(duration.count()) : 0;
}

} // namespace kav::app
