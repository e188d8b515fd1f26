#include "services/security/supply_chain_monitor_service.h"

#include "core/async.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QPointer>

namespace kav::app {

QString libraryCategoryLabel(LibraryCategory category)
{
    switch (category) {
    case LibraryCategory::analytics:
        return QStringLiteral("Analytics");
    case LibraryCategory::advertising:
        return QStringLiteral("Advertising");
    case LibraryCategory::crashReporting:
        return QStringLiteral("Crash Reporting");
    case LibraryCategory::attribution:
        return QStringLiteral("Attribution");
    case LibraryCategory::payment:
        return QStringLiteral("Payments");
    case LibraryCategory::social:
        return QStringLiteral("Social");
    case LibraryCategory::cloud:
        return QStringLiteral("Cloud");
    case LibraryCategory::database:
        return QStringLiteral("Database");
    case LibraryCategory::networking:
        return QStringLiteral("Networking");
    case LibraryCategory::security:
        return QStringLiteral("Security");
    case LibraryCategory::ui:
        return QStringLiteral("UI");
    case LibraryCategory::utility:
        return QStringLiteral("Utility");
    case LibraryCategory::malicious:
        return QStringLiteral("Malicious");
    case LibraryCategory::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString libraryCategoryIcon(LibraryCategory category)
{
    static const char *const icons[] = {"chart_square",  "flag",           "bug",           "object_scan",
                                        "card",          "share",          "cloud_storage", "database",
                                        "wi_fi_router",  "shield_check",   "widget",        "tuning",
                                        "danger_circle", "question_circle"};
    return QString::fromLatin1(icons[int(category)]);
}

UnsupportedOperationError::UnsupportedOperationError(const QString &message)
    : std::runtime_error(("Unsupported operation: " + message).toStdString())
{
}

SupplyChainMonitorService::SupplyChainMonitorService(QObject *parent) : QObject(parent) {}

void SupplyChainMonitorService::loadSdkDatabase()
{
    using C = LibraryCategory;
    using R = LibraryRisk;
    struct Row {
        const char *prefix;
        const char *name;
        C category;
        bool tracker;
        R risk;
    };
    static const Row rows[] = {
        {"com.google.firebase.analytics", "Firebase Analytics", C::analytics, true, R::medium},
        {"com.google.android.gms.analytics", "Google Analytics", C::analytics, true, R::medium},
        {"com.mixpanel", "Mixpanel", C::analytics, true, R::medium},
        {"com.amplitude", "Amplitude", C::analytics, true, R::medium},
        {"io.branch", "Branch", C::attribution, true, R::medium},
        {"com.appsflyer", "AppsFlyer", C::attribution, true, R::high},
        {"com.adjust.sdk", "Adjust", C::attribution, true, R::high},
        {"com.google.android.gms.ads", "Google Mobile Ads", C::advertising, true, R::high},
        {"com.facebook.ads", "Facebook Audience Network", C::advertising, true, R::high},
        {"com.unity3d.ads", "Unity Ads", C::advertising, true, R::medium},
        {"com.chartboost", "Chartboost", C::advertising, true, R::medium},
        {"com.mopub", "MoPub", C::advertising, true, R::medium},
        {"com.ironsource", "ironSource", C::advertising, true, R::medium},
        {"com.google.firebase.crashlytics", "Firebase Crashlytics", C::crashReporting, false, R::low},
        {"io.sentry", "Sentry", C::crashReporting, false, R::low},
        {"com.bugsnag", "Bugsnag", C::crashReporting, false, R::low},
        {"com.instabug", "Instabug", C::crashReporting, false, R::low},
        {"com.facebook.FacebookSdk", "Facebook SDK", C::social, true, R::high},
        {"com.twitter.sdk", "Twitter Kit", C::social, true, R::medium},
        {"com.snapchat.kit", "Snap Kit", C::social, true, R::medium},
        {"com.tiktok", "TikTok SDK", C::social, true, R::high},
        {"com.stripe.android", "Stripe", C::payment, false, R::low},
        {"com.paypal", "PayPal", C::payment, false, R::low},
        {"com.braintreepayments", "Braintree", C::payment, false, R::low},
        {"com.x8bit.biern", "Biern", C::utility, false, R::low},
        {"com.igexin", "Getui Push", C::networking, true, R::critical},
        {"com.baidu.mobads", "Baidu Mobile Ads", C::advertising, true, R::high},
    };
    for (const Row &row : rows) {
        const QString prefix = QString::fromLatin1(row.prefix);
        m_sdks.insert(prefix, ThirdPartyLibrary{QString::fromUtf8(row.name), prefix, row.category,
                                                row.tracker, row.risk});
    }
}

QCoro::Task<> SupplyChainMonitorService::initialize()
{
    loadSdkDatabase();
    startDetached(loadTrackerSignatures(), "SupplyChainMonitorService.loadTrackerSignatures");
    co_return;
}

QCoro::Task<> SupplyChainMonitorService::loadTrackerSignatures()
{
    QPointer<SupplyChainMonitorService> self(this);
    try {
        const QStringList signatures = co_await KavandorApiClient::instance().getTrackerSignatures();
        if (self) {
            for (const QString &signature : signatures)
                m_trackers.insert(signature);
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral(
                                  "SupplyChainMonitorService: Failed to load tracker signatures from API: ") +
                                  QString::fromUtf8(error.what());
    }
}

QString SupplyChainMonitorService::scanUnavailableReason()
{
    return QStringLiteral("Full app scan only supported on Android");
}

QCoro::Task<QList<DependencyScanResult>> SupplyChainMonitorService::scanAllApps()
{
    throw UnsupportedOperationError(scanUnavailableReason());
    co_return {};
}

} // namespace kav::app
