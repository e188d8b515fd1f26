#include "core/freed_memory.h"

#include "core/clock.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kav::app {

FreedMemory::FreedMemory(QObject *parent) : QObject(parent), m_timer(Clock::instance().createTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, [this] {
        ++m_releases;
        releaseNow();
    });
}

bool FreedMemory::releaseNow()
{
#if defined(__GLIBC__)
    // Keeps no padding at the top: the point is to give back all that is free.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

void FreedMemory::releaseSoon()
{
    m_timer->start(kQuiet);
}

} // namespace kav::app
