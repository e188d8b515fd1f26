#pragma once
// The program's start-up and message loop, independent of the window system it runs on.
#include "native_window_system.h"

#include <QString>

namespace kav::host {

inline constexpr const char16_t *kMainWindowTitle = u"kavandor";
inline constexpr win::Point kMainWindowOrigin{10, 10}; // logical pixels
inline constexpr win::Size kMainWindowSize{1280, 720}; // logical pixels
// The smallest the main window gets: one content column with the bottom tab bar below it.
inline constexpr win::Size kMainWindowMinimumSize{360, 560}; // logical pixels
inline constexpr const char *kProjectFolder = "data";

struct HostOptions {
    // Where the engine resolves the project folder; empty means the executable's folder.
    QString engineBaseDirectory;
};

// Prepares the process, opens the main window and runs the message loop until the window is
// closed. Returns the exit code: 0 after a normal close, 1 when the window or the engine's view could
// not be created (no window was shown). Never throws.
int RunHost(NativeWindowSystem &system, const HostOptions &options = {}) noexcept;

} // namespace kav::host
