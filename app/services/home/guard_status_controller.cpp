#include "services/home/guard_status_controller.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace kav::app {

namespace {

QCoro::Task<GuardStatus> runGuarded(GuardProbe probe)
{
    try {
        if (!probe)
            throw std::logic_error("empty probe");
        GuardStatus status = co_await probe();
        co_return status;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("GuardStatusController: probe failed: ") +
                                  QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("GuardStatusController: probe failed");
    }
    co_return GuardStatus::couldNotVerify();
}

} // namespace

QString guardStateName(GuardState state)
{
    switch (state) {
    case GuardState::active:
        return QStringLiteral("active");
    case GuardState::actionNeeded:
        return QStringLiteral("actionNeeded");
    case GuardState::unavailable:
        return QStringLiteral("unavailable");
    }
    return {};
}

GuardStatus GuardStatus::couldNotVerify()
{
    return {QStringLiteral("unknown"), QStringLiteral("Protection check"), GuardState::actionNeeded,
            QStringLiteral("Couldn't verify — tap to check")};
}

GuardStatusController::GuardStatusController(QList<GuardProbe> probes, QObject *parent)
    : QObject(parent), m_probes(std::move(probes))
{
}

int GuardStatusController::activeCount() const
{
    return int(std::count_if(m_statuses.cbegin(), m_statuses.cend(),
                             [](const GuardStatus &s) { return s.state == GuardState::active; }));
}

int GuardStatusController::availableCount() const
{
    return int(std::count_if(m_statuses.cbegin(), m_statuses.cend(),
                             [](const GuardStatus &s) { return s.state != GuardState::unavailable; }));
}

QCoro::Task<> GuardStatusController::refresh()
{
    QPointer<GuardStatusController> self(this);
    Q_EMIT changed();

    // Tasks start running when created, so every probe is under way before the first is awaited.
    const QList<GuardProbe> probes = m_probes;
    std::vector<QCoro::Task<GuardStatus>> running;
    running.reserve(std::size_t(probes.size()));
    for (const GuardProbe &probe : probes)
        running.push_back(runGuarded(probe));

    QList<GuardStatus> answers;
    answers.reserve(probes.size());
    for (auto &task : running) {
        GuardStatus status = co_await task;
        answers.append(std::move(status));
    }

    if (!self)
        co_return; // the home screen went away meanwhile
    m_statuses = std::move(answers);
    Q_EMIT changed();
}

} // namespace kav::app
