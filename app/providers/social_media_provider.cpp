#include "providers/social_media_provider.h"

#include "core/error_text.h"
#include "platform/url_launcher.h"
#include "services/api/api_error.h"
#include "services/security/social_media_monitor_service.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace kav::app {

SocialMediaProvider::SocialMediaProvider(QObject *parent)
    : QObject(parent), m_service(new SocialMediaMonitorService(this))
{
}

SocialMediaProvider::~SocialMediaProvider()
{
    unsubscribe();
}

bool SocialMediaProvider::savesHeldBack() const
{
    return m_service->savesHeldBack();
}

void SocialMediaProvider::unsubscribe()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

void SocialMediaProvider::copyFromService()
{
    m_accounts = m_service->getAccounts();
    m_alerts = m_service->getAlerts();
    m_exposures = m_service->getExposures();
}

QCoro::Task<> SocialMediaProvider::initialize()
{
    m_isLoading = true;
    Q_EMIT changed();
    try {
        m_service->initialize();
        unsubscribe();
        m_subscriptions.append(connect(m_service, &SocialMediaMonitorService::resultReady, this,
                                       [this](const MonitoringResult &result) {
                                           m_lastResult = result;
                                           m_accounts = m_service->getAccounts();
                                           Q_EMIT changed();
                                       }));
        m_subscriptions.append(connect(m_service, &SocialMediaMonitorService::alertRaised, this,
                                       [this](const ImpersonationAlert &) {
                                           m_alerts = m_service->getAlerts();
                                           Q_EMIT changed();
                                       }));
        m_subscriptions.append(
            connect(m_service, &SocialMediaMonitorService::exposureFound, this, [this](const DataExposure &) {
                m_exposures = m_service->getExposures();
                Q_EMIT changed();
            }));
        copyFromService();
    } catch (...) {
        logFailure("Error: ", std::current_exception());
    }
    m_isLoading = false;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<std::optional<MonitoringResult>> SocialMediaProvider::scanAccount(QString id)
{
    m_isScanning = true;
    Q_EMIT changed();
    QPointer<SocialMediaProvider> self(this);
    std::optional<MonitoringResult> result;
    try {
        result = co_await m_service->scanAccount(id);
    } catch (...) {
        result.reset();
    }
    if (!self)
        co_return result;
    if (result) {
        m_lastResult = result;
        m_accounts = m_service->getAccounts();
    }
    m_isScanning = false;
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<> SocialMediaProvider::scanAllAccounts()
{
    m_isScanning = true;
    Q_EMIT changed();
    QPointer<SocialMediaProvider> self(this);
    try {
        co_await m_service->scanAllAccounts();
    } catch (...) {
        logFailure("SocialMediaProvider: monitoring run failed: ", std::current_exception());
    }
    if (!self)
        co_return;
    copyFromService();
    m_isScanning = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<SocialAccount>> SocialMediaProvider::addAccount(SocialPlatform platform,
                                                                          QString username)
{
    std::optional<SocialAccount> account;
    try {
        account = m_service->addAccount(platform, username);
        m_accounts = m_service->getAccounts();
    } catch (...) {
        logFailure("SocialMediaProvider: adding the account failed: ", std::current_exception());
    }
    Q_EMIT changed();
    co_return account;
}

QCoro::Task<> SocialMediaProvider::removeAccount(QString id)
{
    m_service->removeAccount(id);
    m_accounts = m_service->getAccounts();
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> SocialMediaProvider::scanUsername(QString username)
{
    const QString name = username.trimmed();
    if (name.isEmpty())
        co_return;
    m_isScanningUsername = true;
    m_usernameScanError.reset();
    Q_EMIT changed();
    QPointer<SocialMediaProvider> self(this);
    std::optional<UsernameScanResult> answer;
    std::optional<QString> failure;
    try {
        answer = co_await m_service->scanUsername(name);
    } catch (const ApiError &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Username scan failed");
        logFailure("Username scan error: ", std::current_exception());
    }
    if (!self)
        co_return;
    if (answer)
        m_usernameScanResult = answer;
    m_usernameScanError = failure;
    m_isScanningUsername = false;
    Q_EMIT changed();
}

QCoro::Task<bool> SocialMediaProvider::openProfile(QString url)
{
    const std::optional<QUrl> link = openableWebUrl(url);
    if (!link)
        co_return false;
    try {
        co_return co_await UrlLauncher::launch(*link, LaunchMode::externalApplication);
    } catch (...) {
        logFailure("SocialMediaProvider: could not open a profile: ", std::current_exception());
    }
    co_return false;
}

} // namespace kav::app
