#include "services/telemetry/telemetry_service.h"

#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"

#include <QDebug>

#include <exception>

namespace kav::app {

namespace {

TelemetryService *g_installed = nullptr;

} // namespace

void ScreenViewObserver::onScreenView(const QString &routeName)
{
    if (!m_service.analyticsCollectionEnabled())
        return;
    m_service.m_backend->logScreenView(routeName);
}

TelemetryService::TelemetryService(std::unique_ptr<TelemetryBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<UnavailableTelemetryBackend>())
{
}

TelemetryService::~TelemetryService() = default;

TelemetryService &TelemetryService::instance()
{
    if (g_installed)
        return *g_installed;
    static TelemetryService service;
    return service;
}

void TelemetryService::setInstance(TelemetryService *service)
{
    g_installed = service;
}

QCoro::Task<> TelemetryService::ensureFirebaseInitialized()
{
    const QStringList apps = co_await m_backend->apps();
    if (apps.isEmpty())
        co_await m_backend->initializeApp();
}

QCoro::Task<> TelemetryService::init()
{
    if (m_initialized)
        co_return;
    std::exception_ptr failure;
    try {
        co_await ensureFirebaseInitialized();
        const PreferenceStore &store = PreferenceStore::instance();
        const bool crash = store.boolOr(QString::fromLatin1(settings_keys::privCrash), true);
        const bool analytics = store.boolOr(QString::fromLatin1(settings_keys::privAnalytics), true);
        co_await m_backend->setCrashCollectionEnabled(crash);
        m_analytics = true;
        co_await m_backend->setAnalyticsCollectionEnabled(analytics);
        m_analyticsCollection = analytics;
        m_observer = std::make_unique<ScreenViewObserver>(*this);
        m_errorReporting = true;
        m_initialized = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("TelemetryService: init failed: ") + errorText(failure);
}

QCoro::Task<> TelemetryService::applyPrivacySettings(bool analytics, bool crash)
{
    std::exception_ptr failure;
    try {
        co_await m_backend->setCrashCollectionEnabled(crash);
        if (m_analytics) {
            co_await m_backend->setAnalyticsCollectionEnabled(analytics);
            m_analyticsCollection = analytics;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("TelemetryService: applyPrivacySettings failed: ") +
                                  errorText(failure);
}

void TelemetryService::recordFatalError(const QString &error, const QString &stack)
{
    if (m_errorReporting)
        m_backend->recordFatalError(error, stack);
}

} // namespace kav::app
