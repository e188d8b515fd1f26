#pragma once
// Gives the memory of closed routes back to the system once the navigator is quiet (FreedMemory): a
// pop, a replacement or a removal frees a whole screen; a push frees nothing.
#include "core/freed_memory.h"
#include "presentation/navigation/navigator_observer.h"

namespace kav::app {

class FreedMemoryNavigatorObserver final : public NavigatorObserver {
public:
    void didPush(const QString &, const QString &) override {}
    void didPop(const QString &, const QString &) override { m_memory.releaseSoon(); }
    void didReplace(const QString &, const QString &) override { m_memory.releaseSoon(); }
    void didRemove(const QString &, const QString &) override { m_memory.releaseSoon(); }

    const FreedMemory &memory() const { return m_memory; }

private:
    FreedMemory m_memory;
};

} // namespace kav::app
