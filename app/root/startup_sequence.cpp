#include "root/startup_sequence.h"

#include "core/async.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"
#include "services/api/api_config.h"

#include <QDebug>

#include <exception>
#include <limits>

namespace kav::app {

namespace k = settings_keys;

QString StartupSequence::intelligenceFeedBase(const QString &base)
{
    return base + QStringLiteral("/api/v1") + QStringLiteral("/intelligence");
}

void StartupSequence::applyBackendSettings(const PreferenceStore &prefs)
{
    const bool custom = prefs.boolOr(QLatin1String(k::apiCustom), false);
    std::optional<QString> url = prefs.getString(QLatin1String(k::apiUrl));
    if (url)
        url = url->trimmed();
    if (custom && url && !url->isEmpty()) {
        // Refuses text without a scheme (a bare host name), and plain http to a host that is not
        // this machine.
        if (const std::optional<QString> accepted = acceptedBackendUrl(*url))
            ApiConfig::baseUrl = *accepted;
    }

    const std::optional<qint64> timeout = prefs.getInt(QLatin1String(k::apiTimeout));
    if (timeout && *timeout > 0) {
        // Seconds to milliseconds, held below the largest value a time-out can take.
        constexpr qint64 maxMs = std::numeric_limits<int>::max();
        const int ms = static_cast<int>(*timeout > maxMs / 1000 ? maxMs : *timeout * 1000);
        ApiConfig::connectTimeout = ms;
        ApiConfig::receiveTimeout = ms;
        ApiConfig::sendTimeout = ms;
    }
}

QCoro::Task<> StartupSequence::initializeIntelligence()
{
    // The feed download is the start-up's first request, and the first request loads the TLS
    // library: neither holds up the first screen.
    co_await m_services.firstScreenShown();
    bool ok = false;
    try {
        co_await m_services.initializeIntelligence();
        ok = true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[ThreatIntel] Initialization failed: ") +
                                  errorText(std::current_exception());
    }
    if (ok)
        m_services.startIntelligenceAutoUpdate();
}

QCoro::Task<> StartupSequence::run()
{
    co_await m_services.initTelemetry();

    try {
        m_services.registerPushBackgroundHandler();
    } catch (...) {
        // Push messaging has no native side here; nothing depends on the registration.
    }

    try {
        PreferenceStore &prefs = m_services.preferences();
        applyBackendSettings(prefs);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Startup: backend settings not applied: ") +
                                  errorText(std::current_exception());
    }

    co_await m_services.initApiClient(ApiConfig::baseUrl, true);

    m_services.createIntelligenceManager(intelligenceFeedBase(ApiConfig::baseUrl));
    startDetached(initializeIntelligence(), "ThreatIntelligenceManager.initialize");

    co_await m_services.initSpecialPermissions();

    m_services.runRoot();
}

} // namespace kav::app
