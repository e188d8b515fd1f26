#include "services/security/auto_scan_scheduler.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "models/security/scan_finding.h"
#include "services/notifications/notification_service.h"
#include "services/security/device_scan_service.h"

#include <QDebug>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kav::app {

namespace {

AutoScanScheduler *g_installed = nullptr;

constexpr qint64 kHourMs = 3'600'000;

qint64 nowMs()
{
    return Clock::instance().now().toMSecsSinceEpoch();
}

// Holds the running flag from the first step of a call to its end, however it ends.
class RunningGuard {
public:
    explicit RunningGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~RunningGuard() { m_flag = false; }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

AutoScanScheduler::AutoScanScheduler()
    : AutoScanScheduler(Dependencies{[](std::function<void(const DeviceScanProgress &)> onProgress) {
                                         return DeviceScanService::instance().performScan(
                                             false, false, std::move(onProgress));
                                     },
                                     [](int seconds, int threats, QStringList notRun) {
                                         return NotificationService::instance().showScanCompleteNotification(
                                             seconds, threats, std::move(notRun));
                                     },
                                     nullptr})
{
}

AutoScanScheduler::AutoScanScheduler(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

AutoScanScheduler &AutoScanScheduler::instance()
{
    if (g_installed)
        return *g_installed;
    static AutoScanScheduler *scheduler = new AutoScanScheduler();
    return *scheduler;
}

void AutoScanScheduler::setInstance(AutoScanScheduler *scheduler)
{
    g_installed = scheduler;
}

int AutoScanScheduler::clampedHours(qint64 storedHours)
{
    return int(std::clamp<qint64>(storedHours, kMinHours, kMaxHours));
}

QCoro::Task<> AutoScanScheduler::runIfDue()
{
    if (m_running)
        co_return;
    // Held while the store and the connectivity are asked too, so that a second call arriving
    // meanwhile cannot start a second scan.
    RunningGuard running(m_running);

    const PreferenceStore &store = PreferenceStore::instance();
    if (store.getBool(QString::fromLatin1(AutoKey)) == std::optional<bool>(false))
        co_return;
    const int hours = clampedHours(store.intOr(QString::fromLatin1(FrequencyKey), kDefaultHours));
    const qint64 lastAt = store.intOr(QString::fromLatin1(LastAtKey), 0);
    if (nowMs() - lastAt < hours * kHourMs)
        co_return;

    if (store.getBool(QString::fromLatin1(WifiOnlyKey)) != std::optional<bool>(false)) {
        ConnectivitySource &connectivity =
            m_deps.connectivity ? *m_deps.connectivity : ConnectivitySource::instance();
        ConnectivityResults links;
        try {
            links = co_await connectivity.checkConnectivity();
        } catch (const std::exception &) {
            co_return; // cannot tell: no scan
        }
        if (!links.contains(ConnectivityType::wifi) && !links.contains(ConnectivityType::ethernet))
            co_return;
    }
    co_await runOnce();
}

QCoro::Task<> AutoScanScheduler::runOnce()
{
    const qint64 startedAt = nowMs();
    // Shared with the callback, which the scan may hold on to after this frame is gone. The callback
    // is a local: GCC 12 mishandles a lambda built inside the awaited expression.
    auto notRun = std::make_shared<QStringList>();
    std::function<void(const DeviceScanProgress &)> onProgress =
        [notRun](const DeviceScanProgress &progress) {
            if (progress.done && progress.unavailableReason)
                *notRun << progress.stageName;
        };
    try {
        const QList<QVariantMap> findings = co_await m_deps.scan(std::move(onProgress));
        stamp();
        const int seconds = int((nowMs() - startedAt) / 1000);
        co_await m_deps.notifyComplete(seconds, int(findings.size()), *notRun);
        co_return;
    } catch (const DeviceScanUnavailableException &error) {
        stamp(); // a failure here reaches the caller
        qDebug().noquote() << "AutoScanScheduler: scan unavailable: " + error.message();
        co_return;
    } catch (const std::exception &error) {
        qDebug().noquote() << "AutoScanScheduler: scan failed: " + QString::fromUtf8(error.what());
    }
}

void AutoScanScheduler::stamp()
{
    if (!PreferenceStore::instance().setInt(QString::fromLatin1(LastAtKey), nowMs()))
        throw std::runtime_error("AutoScanScheduler: could not store the scan time");
}

} // namespace kav::app
