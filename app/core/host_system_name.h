#pragma once
// The name of the system the program runs on, as a sentence about this machine names it ("Linux",
// "Windows", "macOS"). Every text that names this machine's system takes it from here.
#include <QString>

namespace kav::app {

// The running system's name.
QString hostSystemName();
// The name for a system that reports these QSysInfo kernel and product types ("linux", "winnt",
// "darwin"; "macos", "ios", "android", "debian", ...); another system by its kernel's name.
QString hostSystemNameFor(const QString &kernelType, const QString &productType);

} // namespace kav::app
