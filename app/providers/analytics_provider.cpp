#include "providers/analytics_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "providers/dashboard_provider.h"
#include "services/api/kavandor_api_client.h"
#include "utils/number_format.h"
#include "utils/relative_time.h"

#include <QJsonArray>
#include <QPointer>

#include <array>

#include <cmath>

namespace kav::app {

namespace {

// Wrong kinds read as absent: the screen expects the kinds its keys name.
std::optional<double> numberAt(const std::optional<QJsonObject> &object, const char *key)
{
    if (!object)
        return std::nullopt;
    const QJsonValue value = object->value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> countAt(const std::optional<QJsonObject> &object, const char *key)
{
    const auto number = numberAt(object, key);
    return number ? json::toInteger<qint64>(*number) : std::nullopt;
}

std::optional<QJsonObject> objectAt(const std::optional<QJsonObject> &object, const char *key)
{
    if (!object || !object->value(QLatin1String(key)).isObject())
        return std::nullopt;
    return object->value(QLatin1String(key)).toObject();
}

QJsonArray listAt(const std::optional<QJsonObject> &object, const char *key)
{
    if (!object)
        return {};
    return object->value(QLatin1String(key)).toArray();
}

QString textAt(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

qint64 halfAwayFromZero(double value)
{
    return json::toInteger<qint64>(std::round(value)).value_or(0);
}

// None without a fraction, or for one too large to read as a percentage.
std::optional<QString> oneDecimalPercent(const std::optional<double> &fraction)
{
    if (!fraction || !std::isfinite(*fraction * 100))
        return std::nullopt;
    return QString::number(*fraction * 100, 'f', 1) + u'%';
}

FigureColour fixedColour(QRgb argb)
{
    return FigureColour::of(argb);
}

MetricFigure qualityFigure(const char *label, const std::optional<QString> &value, FigureInk ink)
{
    return {QString::fromLatin1(label),
            value.value_or(QStringLiteral("n/a")),
            {},
            FigureColour::theme(value ? ink : FigureInk::muted)};
}

} // namespace

const QList<TimeRange> &analyticsTimeRanges()
{
    static const QList<TimeRange> ranges{{QStringLiteral("24h"), QStringLiteral("Last 24 Hours")},
                                         {QStringLiteral("7d"), QStringLiteral("Last 7 Days")},
                                         {QStringLiteral("30d"), QStringLiteral("Last 30 Days")},
                                         {QStringLiteral("90d"), QStringLiteral("Last 90 Days")}};
    return ranges;
}

QString analyticsTimeRangeLabel(const QString &code)
{
    for (const TimeRange &range : analyticsTimeRanges())
        if (range.code == code)
            return range.label;
    return QStringLiteral("Last 7 Days");
}

QString ShareFigure::percentText() const
{
    const auto whole = json::toInteger<qint64>(fraction * 100);
    return QString::number(whole.value_or(0)) + u'%';
}

QString activityIcon(const QString &type)
{
    const QString kind = type.toLower();
    if (kind == QLatin1String("url") || kind == QLatin1String("phishing"))
        return QStringLiteral("link");
    if (kind == QLatin1String("sms") || kind == QLatin1String("smishing"))
        return QStringLiteral("chat_dots");
    if (kind == QLatin1String("qr"))
        return QStringLiteral("qr_code");
    if (kind == QLatin1String("network"))
        return QStringLiteral("wi_fi_router");
    if (kind == QLatin1String("app"))
        return QStringLiteral("smartphone");
    return QStringLiteral("danger_triangle");
}

AnalyticsProvider::AnalyticsProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> AnalyticsProvider::setTimeRange(QString code)
{
    m_timeRange = code;
    emit changed();
    co_await loadAnalytics();
}

namespace {

// The four period answers, read one after another.
struct AnalyticsCall {
    const char *prefix;
    QCoro::Task<QJsonObject> (AnalyticsEndpoints::*call)(QString);
};
constexpr std::array<AnalyticsCall, 4> kAnalyticsCalls{
    {{"threats: ", &AnalyticsEndpoints::getThreatAnalytics},
     {"alerts: ", &AnalyticsEndpoints::getAlertMetrics},
     {"geo: ", &AnalyticsEndpoints::getGeoDistribution},
     {"detections: ", &AnalyticsEndpoints::getDetectionMetrics}}};

} // namespace

QCoro::Task<> AnalyticsProvider::loadAnalytics()
{
    QPointer<AnalyticsProvider> self(this);
    ++m_loading;
    m_error.reset();
    emit changed();

    KavandorApiClient &api = KavandorApiClient::instance();
    QStringList failures;
    // The table stays outside the coroutine's frame: built with GCC 12 and the sanitizers, a table
    // local to this coroutine was read at index 7 of 4 after the first wait.
    std::array<std::optional<QJsonObject>, kAnalyticsCalls.size()> answers;
    for (std::size_t i = 0; i < kAnalyticsCalls.size(); ++i) {
        if (!self)
            co_return;
        const QString period = m_timeRange;
        const AnalyticsCall &call = kAnalyticsCalls[i];
        try {
            answers[i] = co_await (api.*call.call)(period);
        } catch (...) {
            failures << QString::fromLatin1(call.prefix) + errorText(std::current_exception());
        }
    }
    if (!self)
        co_return;
    m_answers = {answers[0], answers[1], answers[2], answers[3]};
    if (failures.isEmpty())
        m_error.reset();
    else
        m_error = QStringLiteral("Failed to load analytics — ") + failures.join(QStringLiteral("; "));
    --m_loading;
    emit changed();
}

QCoro::Task<std::pair<bool, QString>> AnalyticsProvider::createReport(QString reportType, QString format)
{
    AnalyticsReportRequest request{format, m_timeRange, reportType};
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().createAnalyticsReport(request);
        const QString id = answer.value(QStringLiteral("id")).toString();
        const QJsonValue status = answer.value(QStringLiteral("status"));
        QString text =
            QStringLiteral("Report ") + (status.isString() ? status.toString() : QStringLiteral("unknown"));
        if (!id.isEmpty())
            text += QStringLiteral(" — ") + id;
        co_return std::pair(true, text);
    } catch (...) {
        co_return std::pair(false, QStringLiteral("Report generation failed: ") +
                                       errorText(std::current_exception()));
    }
}

OverviewFigures AnalyticsProvider::overviewOf(const AnalyticsAnswers &answers,
                                              const DashboardProvider &dashboard, const QDateTime &now)
{
    OverviewFigures figures;
    const std::optional<ThreatStats> &stats = dashboard.stats();
    const auto byType = [&stats](IndicatorType type) { return stats ? stats->getCountByType(type) : 0; };
    const std::optional<QJsonObject> summary = objectAt(answers.threats, "summary");

    qint64 total = 0;
    if (const auto indicators = countAt(summary, "total_indicators"))
        total = *indicators;
    else if (stats)
        total = stats->totalIndicators;
    const qint64 blocked = summary ? countAt(summary, "blocked_domains").value_or(0) +
                                         countAt(summary, "blocked_ips").value_or(0)
                                   : dashboard.threatsBlockedToday();
    figures.metrics = {
        {QStringLiteral("Total Indicators"), formatGroupedNumber(total), QStringLiteral("magnifer"),
         fixedColour(0xFFC6FF3D)},
        {QStringLiteral("Threats Blocked"), formatGroupedNumber(blocked), QStringLiteral("forbidden"),
         fixedColour(0xFFFF5C6C)},
        {QStringLiteral("URLs Checked"), formatGroupedNumber(byType(IndicatorType::url)),
         QStringLiteral("link"), fixedColour(0xFFC79BD6)},
        {QStringLiteral("Phone/SMS"), formatGroupedNumber(byType(IndicatorType::phoneNumber)),
         QStringLiteral("chat_dots"), fixedColour(0xFF53D2D8)},
    };
    if (const auto alerts = countAt(answers.alerts, "total_alerts")) {
        figures.metrics << MetricFigure{QStringLiteral("Total Alerts"), formatGroupedNumber(*alerts),
                                        QStringLiteral("bell"), fixedColour(0xFFFF3DA6)}
                        << MetricFigure{
                               QStringLiteral("Open"),
                               formatGroupedNumber(countAt(answers.alerts, "open_alerts").value_or(0)),
                               QStringLiteral("notification_unread"), fixedColour(0xFFE0354A)};
    }

    const auto rate = numberAt(answers.detections, "detection_rate");
    const auto falsePositives = numberAt(answers.detections, "false_positive_rate");
    const auto mtta = numberAt(answers.alerts, "mtta_minutes");
    figures.quality = {
        qualityFigure("Detection Rate", oneDecimalPercent(rate), FigureInk::accent),
        qualityFigure("False Positives", oneDecimalPercent(falsePositives), FigureInk::secondary),
        qualityFigure("MTTA",
                      mtta ? std::optional(QString::number(halfAwayFromZero(*mtta)) + u'm') : std::nullopt,
                      FigureInk::accent)};

    // Threat mix: the answer's categories when it has any, else the device statistics.
    const double d = double(std::max<qint64>(total, 1));
    double mix[5] = {0, 0, 0, 0, 0};
    const QJsonArray categories = listAt(answers.threats, "by_type");
    if (!categories.isEmpty()) {
        for (const QJsonValue &entry : categories) {
            const QJsonObject item = entry.toObject();
            const QString category = textAt(item, "category").toLower();
            const double count = double(countAt(item, "count").value_or(0));
            int group = 4;
            if (category.contains(QLatin1String("url")) || category.contains(QLatin1String("phish")))
                group = 0;
            else if (category.contains(QLatin1String("hash")) || category.contains(QLatin1String("sha")) ||
                     category.contains(QLatin1String("md5")))
                group = 1;
            else if (category.contains(QLatin1String("domain")))
                group = 2;
            else if (category.contains(QLatin1String("ip")))
                group = 3;
            mix[group] += count / d;
        }
    } else {
        const double counts[4] = {
            double(byType(IndicatorType::url)),
            double(byType(IndicatorType::sha256) + byType(IndicatorType::sha1) + byType(IndicatorType::md5)),
            double(byType(IndicatorType::domain)),
            double(byType(IndicatorType::ipv4) + byType(IndicatorType::ipv6))};
        double known = 0;
        for (int i = 0; i < 4; ++i) {
            mix[i] = counts[i] / d;
            known += counts[i];
        }
        mix[4] = (d - known) / d;
    }
    figures.threatMix = {{QStringLiteral("URLs/Phishing"), fixedColour(0xFFFF5C6C), mix[0]},
                         {QStringLiteral("Malware Hashes"), fixedColour(0xFFFFB800), mix[1]},
                         {QStringLiteral("Domains"), fixedColour(0xFFFF3DA6), mix[2]},
                         {QStringLiteral("IP Addresses"), fixedColour(0xFFC79BD6), mix[3]},
                         {QStringLiteral("Other"), FigureColour::theme(FigureInk::muted), mix[4]}};

    // Origins: the first three countries in the answer's order, each as its share of all of them.
    const QJsonArray countries = listAt(answers.geo, "countries");
    double sum = 0;
    for (const QJsonValue &entry : countries)
        sum += double(countAt(entry.toObject(), "count").value_or(0));
    for (qsizetype i = 0; i < std::min<qsizetype>(3, countries.size()); ++i) {
        const QJsonObject country = countries.at(i).toObject();
        QString label = textAt(country, "country_name");
        if (label.isEmpty())
            label = textAt(country, "country_code");
        if (label.isEmpty())
            label = QStringLiteral("Unknown");
        const double count = double(countAt(country, "count").value_or(0));
        figures.origins << ShareFigure{label, fixedColour(0xFFC6FF3D), sum < 1 ? 0.0 : count / sum};
    }

    // Recent activity: up to four alerts, then live events until four are shown.
    const QList<RecentAlert> alerts = dashboard.recentAlerts();
    for (const RecentAlert &alert : alerts) {
        if (figures.activity.size() == 4)
            break;
        figures.activity << ActivityFigure{activityIcon(alert.category), alert.title, alert.description,
                                           color(alert.severity), formatTimeAgo(alert.createdAt, now)};
    }
    const QList<ThreatEvent> events = dashboard.realtimeEvents();
    for (const ThreatEvent &event : events) {
        if (figures.activity.size() == 4)
            break;
        figures.activity << ActivityFigure{activityIcon(event.type), event.type.toUpper(),
                                           event.description.value_or(event.value), color(event.severity),
                                           formatTimeAgo(event.timestamp, now)};
    }
    return figures;
}

ThreatsFigures AnalyticsProvider::threats(const DashboardProvider &dashboard)
{
    ThreatsFigures figures;
    const auto byType = [&dashboard](IndicatorType type) { return dashboard.getIndicatorsByType(type); };
    const auto bySeverity = [&dashboard](SeverityLevel level) {
        return dashboard.getThreatsBySeverity(level);
    };
    figures.active = dashboard.stats() ? dashboard.stats()->activeIndicators : 0;
    const qint64 ips = byType(IndicatorType::ipv4) + byType(IndicatorType::ipv6);
    figures.types = {
        {QStringLiteral("Phishing URLs"), byType(IndicatorType::url), QStringLiteral("link"),
         QColor(0xFF5C6C)},
        {QStringLiteral("Malicious Domains"), byType(IndicatorType::domain), QStringLiteral("globe"),
         QColor(0xFFB800)},
        {QStringLiteral("Malicious IPs"), ips, QStringLiteral("server"), QColor(0xFF3DA6)},
        {QStringLiteral("Malware Hashes"),
         byType(IndicatorType::sha256) + byType(IndicatorType::sha1) + byType(IndicatorType::md5),
         QStringLiteral("code"), QColor(0xC79BD6)},
        {QStringLiteral("Phone/SMS Threats"), byType(IndicatorType::phoneNumber), QStringLiteral("chat_dots"),
         QColor(0x53D2D8)}};
    figures.severities = {{QStringLiteral("Critical"), bySeverity(SeverityLevel::critical),
                           QStringLiteral("danger_circle"), QColor(0xE0354A)},
                          {QStringLiteral("High"), bySeverity(SeverityLevel::high),
                           QStringLiteral("danger_triangle"), QColor(0xFF5C6C)},
                          {QStringLiteral("Medium"), bySeverity(SeverityLevel::medium),
                           QStringLiteral("info_circle"), QColor(0xFF3DA6)},
                          {QStringLiteral("Low"), bySeverity(SeverityLevel::low),
                           QStringLiteral("info_square"), QColor(0xFFB800)}};
    // Shares of the active count: counts by type run over every indicator, so a share can pass 100.
    const double x = double(std::max<qint64>(figures.active, 1));
    const qint64 urls = halfAwayFromZero(double(byType(IndicatorType::url)) * 100 / x);
    const qint64 domains = halfAwayFromZero(double(byType(IndicatorType::domain)) * 100 / x);
    const qint64 addresses = halfAwayFromZero(double(ips) * 100 / x);
    const qint64 other = 100 - urls - domains - addresses;
    figures.distribution = {{QStringLiteral("URLs"), std::max<qint64>(urls, 0)},
                            {QStringLiteral("Domains"), std::max<qint64>(domains, 0)},
                            {QStringLiteral("IP Addresses"), std::max<qint64>(addresses, 0)},
                            {QStringLiteral("Other"), std::max<qint64>(other, 0)}};
    return figures;
}

ProtectionFigures AnalyticsProvider::protection(const DashboardProvider &dashboard)
{
    ProtectionFigures figures;
    const std::optional<DashboardSummary> &summary = dashboard.summary();
    figures.score = summary ? int(halfAwayFromZero(summary->protection.score)) : 0;
    if (figures.score >= 80) {
        figures.tier = ProtectionFigures::excellent;
        figures.message = QStringLiteral("Excellent protection! Your device is well secured.");
    } else if (figures.score >= 50) {
        figures.tier = ProtectionFigures::good;
        figures.message = QStringLiteral("Good protection. Some improvements recommended.");
    } else {
        figures.tier = ProtectionFigures::poor;
        figures.message = QStringLiteral("Protection needs improvement. Enable more features.");
    }
    const auto on = [&dashboard](const char *name) {
        const auto status = dashboard.getFeatureStatus(QString::fromLatin1(name));
        return status && status->enabled;
    };
    const auto module = [&on](const char *title, const char *feature, QString whenOn, const char *whenOff,
                              const char *icon) {
        const bool enabled = on(feature);
        return ModuleFigure{QString::fromLatin1(title), enabled,
                            enabled ? whenOn : QString::fromLatin1(whenOff), QString::fromLatin1(icon)};
    };
    figures.modules = {module("URL Protection", "web",
                              formatGroupedNumber(dashboard.getIndicatorsByType(IndicatorType::url)) +
                                  QStringLiteral(" URLs monitored"),
                              "Enable for URL scanning", "link"),
                       module("SMS Protection", "sms",
                              formatGroupedNumber(dashboard.getIndicatorsByType(IndicatorType::phoneNumber)) +
                                  QStringLiteral(" messages scanned"),
                              "Enable for SMS protection", "chat_dots"),
                       module("App Security", "app", QStringLiteral("App scanning active"),
                              "Enable for app analysis", "smartphone"),
                       module("Network Security", "network", QStringLiteral("Network monitoring active"),
                              "Enable for network protection", "wi_fi_router"),
                       module("VPN Protection", "vpn", QStringLiteral("VPN connected"),
                              "Enable for encrypted connection", "shield")};
    const std::optional<ThreatStats> &stats = dashboard.stats();
    // An answer with more active than known indicators would otherwise show a negative count.
    const qint64 safe = stats ? std::max<qint64>(0, stats->totalIndicators - stats->activeIndicators) : 0;
    figures.quickStats = {
        {QStringLiteral("Blocked"),
         formatGroupedNumber(dashboard.threatsBlockedToday() + dashboard.threatsBlockedWeek()),
         {},
         FigureColour::theme(FigureInk::error)},
        {QStringLiteral("Safe"), formatGroupedNumber(safe), {}, FigureColour::theme(FigureInk::accent)},
        {QStringLiteral("High Risk"),
         formatGroupedNumber(summary ? summary->threats.highSeverity : 0),
         {},
         FigureColour::theme(FigureInk::secondary)},
        {QStringLiteral("Score"),
         QString::number(figures.score) + u'%',
         {},
         FigureColour::theme(FigureInk::accent)}};
    return figures;
}

} // namespace kav::app
