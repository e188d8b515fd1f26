#include "main.h"

#include "core/platform_messenger.h"

#include <kavengine/module.h>

#include <QWidget>

namespace kav::app {

int main(engine::ModuleContext *context)
{
    // The entry-point arguments are handed over by the host and deliberately ignored.
    setPlatformMessenger(context->messenger());

    // The root shows an empty page until the application shell is in place.
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("kavandorRoot"));
    context->setRootWidget(root);
    return 0;
}

void shutdown()
{
    setPlatformMessenger(nullptr);
}

} // namespace kav::app
