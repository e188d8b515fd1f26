#pragma once
// The contract between the engine and the application module (data/app.so). The module is loaded at
// run time, never linked; the engine resolves the exported C symbol below and calls it once.
#include <QString>
#include <QStringList>

class QWidget;

namespace kav::engine {

class BinaryMessenger;

// What the engine hands the module: the entry-point arguments, the asset folder, the messenger
// through which it reaches the plug-ins, and the view into which it puts its root widget.
class ModuleContext {
public:
    virtual ~ModuleContext() = default;
    virtual QStringList arguments() const = 0;
    virtual QString assetsPath() const = 0;
    virtual BinaryMessenger *messenger() const = 0;
    // The view takes ownership of `root` and makes it fill the view.
    virtual void setRootWidget(QWidget *root) = 0;
    // Holds the first frame (the window opens with it) until allowFirstFrame(); see Engine.
    virtual void deferFirstFrame() = 0;
    virtual void allowFirstFrame() = 0;
};

} // namespace kav::engine

// The module's entry point ("main"). Returns 0 when the application started; any other value makes
// the engine treat the module as broken.
extern "C" {
typedef int (*KavModuleMainFunction)(kav::engine::ModuleContext *context);
// Called once when the engine shuts down, before the view goes; optional.
typedef void (*KavModuleShutdownFunction)();
}
#define KAV_MODULE_MAIN_SYMBOL "kavandor_module_main"
#define KAV_MODULE_SHUTDOWN_SYMBOL "kavandor_module_shutdown"
#define KAV_EXPORT __attribute__((visibility("default")))
