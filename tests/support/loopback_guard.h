#pragma once
// Keeps tests on this machine. Installed once per test program (the fake backend and the fake
// WebSocket server install it), it sees every HTTP request and every socket connection made through
// Qt before it connects, from any thread. A host that is not a loopback one ends the test program
// at once, naming the host, before any name lookup or connection leaves the machine.
#include <QString>

namespace kav::test {

class LoopbackGuard {
public:
    static void install(); // idempotent
    // True for "localhost" (and names below it), 127.0.0.0/8, ::1 and an empty host (a listening socket).
    static bool isLoopbackHost(const QString &host);
};

} // namespace kav::test
