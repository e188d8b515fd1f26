#include "services/vpn/nexwal_handoff_controller.h"
#include "core/error_text.h"

#include <QDebug>

#include <exception>

namespace kav::app {

void VpnStatusStream::add(VpnStatus value)
{
    if (!m_closed)
        Q_EMIT status(value);
}

QUrl NexwalHandoffController::deepLink()
{
    return QUrl(QStringLiteral("nexwal://"));
}

QUrl NexwalHandoffController::downloadPage()
{
    return QUrl(QStringLiteral(KAV_NEXWAL_DOWNLOAD_URL));
}

NexwalHandoffController::LaunchFunction NexwalHandoffController::defaultLaunch()
{
    return [](QUrl url, LaunchMode mode) { return UrlLauncher::launch(std::move(url), mode); };
}

NexwalHandoffController::CanLaunchFunction NexwalHandoffController::defaultCanLaunch()
{
    return [](QUrl url) { return UrlLauncher::canLaunch(std::move(url)); };
}

NexwalHandoffController::NexwalHandoffController(LaunchFunction launch, CanLaunchFunction canLaunch)
    : m_launch(std::move(launch)), m_canLaunch(std::move(canLaunch)),
      m_status(std::make_unique<VpnStatusStream>())
{
}

NexwalHandoffController::~NexwalHandoffController() = default;

void NexwalHandoffController::setStatus(VpnStatus status)
{
    m_status->add(status);
}

void NexwalHandoffController::dispose()
{
    m_status->close();
}

QCoro::Task<> NexwalHandoffController::connect()
{
    std::exception_ptr failure;
    try {
        const QUrl app = deepLink();
        const bool installed = co_await m_canLaunch(app);
        if (installed) {
            // The app opens; what the launcher answers is not examined.
            co_await m_launch(app, LaunchMode::externalApplication);
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("NexwalHandoffController: deep link unavailable: ") +
                                  errorText(failure);

    failure = nullptr;
    bool opened = false;
    try {
        // A launcher that answers false opened nothing (no desktop opener, say): that is a failure.
        opened = co_await m_launch(downloadPage(), LaunchMode::externalApplication);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || !opened) {
        qDebug().noquote() << QStringLiteral("NexwalHandoffController: download page failed: ") +
                                  (failure ? errorText(failure) : QStringLiteral("nothing opened it"));
        setStatus(VpnStatus::error);
    }
}

} // namespace kav::app
