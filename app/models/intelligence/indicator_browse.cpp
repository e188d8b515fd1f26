#include "models/intelligence/indicator_browse.h"

#include <algorithm>
#include <cmath>

namespace kav::app::intel {

QStringList typeFilters()
{
    return {QStringLiteral("All"),   QStringLiteral("IP Address"), QStringLiteral("Domain"),
            QStringLiteral("URL"),   QStringLiteral("Hash (MD5)"), QStringLiteral("Hash (SHA256)"),
            QStringLiteral("Email"), QStringLiteral("File Name")};
}

QString typeDisplayName(IndicatorType type)
{
    switch (type) {
    case IndicatorType::domain:
        return QStringLiteral("Domain");
    case IndicatorType::ipv4:
    case IndicatorType::ipv6:
        return QStringLiteral("IP Address");
    case IndicatorType::url:
        return QStringLiteral("URL");
    case IndicatorType::sha256:
    case IndicatorType::sha1:
        return QStringLiteral("Hash (SHA256)");
    case IndicatorType::md5:
        return QStringLiteral("Hash (MD5)");
    case IndicatorType::email:
        return QStringLiteral("Email");
    case IndicatorType::processName:
    case IndicatorType::bundleId:
    case IndicatorType::packageName:
        return QStringLiteral("File Name");
    case IndicatorType::phoneNumber:
        return QStringLiteral("Phone Number");
    case IndicatorType::ssid:
        return QStringLiteral("Wi-Fi Network");
    case IndicatorType::certificate:
        return QStringLiteral("Certificate");
    case IndicatorType::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString typeIcon(const QString &displayName)
{
    const QString name = displayName.toLower();
    if (name == u"ip address")
        return QStringLiteral("globus");
    if (name == u"domain")
        return QStringLiteral("server");
    if (name == u"url")
        return QStringLiteral("link_round");
    if (name == u"hash (md5)" || name == u"hash (sha256)")
        return QStringLiteral("object_scan");
    if (name == u"email")
        return QStringLiteral("letter");
    if (name == u"file name")
        return QStringLiteral("file");
    if (name == u"phone number")
        return QStringLiteral("phone");
    if (name == u"wi-fi network")
        return QStringLiteral("wi_fi_router");
    if (name == u"certificate")
        return QStringLiteral("diploma");
    return QStringLiteral("question_circle");
}

QString severityLabel(SeverityLevel level)
{
    switch (level) {
    case SeverityLevel::critical:
        return QStringLiteral("Critical");
    case SeverityLevel::high:
        return QStringLiteral("High");
    case SeverityLevel::medium:
        return QStringLiteral("Medium");
    case SeverityLevel::low:
        return QStringLiteral("Low");
    case SeverityLevel::info:
        return QStringLiteral("Info");
    case SeverityLevel::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

int confidencePercent(double confidence)
{
    const double percent = std::trunc(confidence * 100.0);
    if (!std::isfinite(percent))
        return 0;
    return int(std::clamp(percent, -1e9, 1e9));
}

QString dayMonthYear(const QDateTime &time)
{
    const QDate date = time.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QList<IndicatorCheckRequest> checkRequestsFrom(const QString &input)
{
    QList<IndicatorCheckRequest> requests;
    for (const QString &line : input.split(u'\n')) {
        const QString value = line.trimmed();
        if (!value.isEmpty())
            requests.append({value});
    }
    return requests;
}

QList<ThreatIndicator> browseList(const QList<ThreatIndicator> &indicators, const QString &selectedType,
                                  const QString &query)
{
    QList<ThreatIndicator> shown;
    const bool all = selectedType == u"All";
    for (const ThreatIndicator &indicator : indicators) {
        if (!all && typeDisplayName(indicator.type) != selectedType)
            continue;
        if (!query.isEmpty() && !indicator.value.toLower().contains(query))
            continue;
        shown.append(indicator);
    }
    return shown;
}

IndicatorCounters countersOf(const QList<ThreatIndicator> &indicators)
{
    IndicatorCounters counters;
    counters.total = int(indicators.size());
    for (const ThreatIndicator &indicator : indicators) {
        if (indicator.severity == SeverityLevel::critical || indicator.severity == SeverityLevel::high)
            ++counters.critical;
        else if (indicator.severity == SeverityLevel::medium)
            ++counters.medium;
    }
    return counters;
}

} // namespace kav::app::intel
