#include "core/async.h"

#include <QByteArray>
#include <QDebug>

#include <exception>

namespace kav::app {

namespace {

// Awaits `task` and logs what escapes it. Nobody holds the returned task: the coroutine frame frees
// itself when it finishes.
QCoro::Task<> watch(QCoro::Task<> task, QByteArray what)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        qWarning().noquote()
            << QStringLiteral("%1: failed: %2").arg(QString::fromUtf8(what), QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("%1: failed with an unknown exception").arg(QString::fromUtf8(what));
    }
}

} // namespace

void startDetached(QCoro::Task<> task, const char *what)
{
    // `what` is copied: the caller's text need not outlive the task.
    QCoro::Task<> watcher = watch(std::move(task), QByteArray(what ? what : "detached task"));
    Q_UNUSED(watcher);
}

} // namespace kav::app
