#include "core/platform_messenger.h"

#include <QPointer>

namespace kav::app {

namespace {
QPointer<engine::BinaryMessenger> g_messenger;

engine::BinaryMessenger *emptyMessenger()
{
    static engine::BinaryMessenger messenger;
    return &messenger;
}
} // namespace

engine::BinaryMessenger *platformMessenger()
{
    return g_messenger ? g_messenger.data() : emptyMessenger();
}

void setPlatformMessenger(engine::BinaryMessenger *messenger)
{
    g_messenger = messenger;
}

} // namespace kav::app
