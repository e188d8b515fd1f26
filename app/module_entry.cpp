// The exported entry points of data/app.so; everything else lives in kavapp.
#include "main.h"

#include <kavengine/module.h>

extern "C" KAV_EXPORT int kavandor_module_main(kav::engine::ModuleContext *context)
{
    return kav::app::main(context);
}

extern "C" KAV_EXPORT void kavandor_module_shutdown()
{
    kav::app::shutdown();
}
