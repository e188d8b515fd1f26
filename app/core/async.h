#pragma once
// Helpers for the application's coroutines.
#include <QCoro/QCoroTask>

namespace kav::app {

// Starts `task` without awaiting it: the task keeps running on its own, and an exception escaping it
// is logged as a warning naming `what` and the exception's message, never dropped silently.
void startDetached(QCoro::Task<> task, const char *what);

} // namespace kav::app
