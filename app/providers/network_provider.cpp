#include "providers/network_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "models/api/network_models.h"
#include "models/api/severity_level.h"
#include "models/settings/settings_keys.h"
#include "platform/wifi_channel.h"
#include "services/api/kavandor_api_client.h"
#include "services/network/host_resolver.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kav::app {

namespace {

const QString DnsHijackId = QStringLiteral("dns_hijacking_local");
const QString DnsHijackType = QStringLiteral("dns_hijacking");
const QString EvilTwinType = QStringLiteral("evil_twin");

void debugLine(const QString &line)
{
    qDebug().noquote() << line;
}

DnsCanaryResolution resolutionOf(const QString &host, const HostLookup &lookup)
{
    DnsCanaryResolution resolution;
    resolution.canary = host;
    switch (lookup.outcome) {
    case HostLookup::Outcome::answered:
        resolution.resolvedIps = lookup.addresses;
        break;
    case HostLookup::Outcome::failed:
        resolution.error = lookup.error.isEmpty() ? QStringLiteral("lookup failed") : lookup.error;
        break;
    case HostLookup::Outcome::timedOut:
        resolution.error = QStringLiteral("lookup timed out");
        break;
    }
    return resolution;
}

QJsonObject requestBody(const QList<DnsCanaryResolution> &lookups, const std::optional<QString> &hint,
                        const std::optional<QString> &token)
{
    QJsonArray resolutions;
    for (const DnsCanaryResolution &lookup : lookups) {
        if (!lookup.succeeded())
            continue;
        QJsonObject entry{{QStringLiteral("canary"), lookup.canary},
                          {QStringLiteral("resolved_ips"), QJsonArray::fromStringList(lookup.resolvedIps)}};
        if (hint)
            entry.insert(QStringLiteral("resolver_hint"), *hint);
        resolutions.append(entry);
    }
    QJsonObject body{
        {QStringLiteral("current_dns"), hint ? hint->section(QLatin1Char(','), 0, 0) : QString()},
        {QStringLiteral("check_hijack"), true},
        {QStringLiteral("check_leaks"), true},
        {QStringLiteral("client_resolutions"), resolutions}};
    if (token)
        body.insert(QStringLiteral("leak_canary_token"), *token);
    return body;
}

} // namespace

const QString NetworkProvider::DnsCheckPath = QStringLiteral("/api/v1/network/dns/check");
const QString NetworkProvider::DnsLeakConfigPath = QStringLiteral("/api/v1/network/dns/leak-config");

const QStringList &NetworkProvider::canaryHosts()
{
    static const QStringList hosts{QStringLiteral("one.one.one.one"), QStringLiteral("dns.google")};
    return hosts;
}

NetworkProvider::NetworkProvider(QObject *parent)
    : QObject(parent), m_vpnServerFetch([] { return KavandorApiClient::instance().getVpnServers(); })
{
}

QCoro::Task<VpnServerList> NetworkProvider::fetchVpnServers()
{
    const VpnServerFetch fetch = m_vpnServerFetch; // the provider may go while the request runs
    VpnServerList result;
    try {
        const QJsonArray servers = co_await fetch();
        for (const QJsonValue &server : servers) {
            if (server.isObject())
                result.servers.append(VpnServer::fromJson(server.toObject()));
        }
    } catch (const std::exception &error) {
        result.servers.clear();
        result.failure = QString::fromUtf8(error.what());
        qDebug().noquote() << "[Network] VPN server list unavailable:" << *result.failure;
    }
    co_return result;
}

NetworkProvider::~NetworkProvider() = default;

QList<NetworkThreat> NetworkProvider::activeThreats() const
{
    QList<NetworkThreat> active;
    for (const NetworkThreat &threat : m_threats) {
        if (threat.isActive)
            active << threat;
    }
    return active;
}

QList<WifiNetwork> NetworkProvider::openNetworks() const
{
    QList<WifiNetwork> open;
    for (const WifiNetwork &network : m_nearby) {
        if (!network.isSecure())
            open << network;
    }
    return open;
}

bool NetworkProvider::isCurrentNetworkSecure() const
{
    return !m_currentNetwork || m_currentNetwork->isSecure();
}

QCoro::Task<bool> NetworkProvider::isProtectionEnabledByUser()
{
    try {
        co_return PreferenceStore::instance().boolOr(QString::fromLatin1(settings_keys::protNetwork), true);
    } catch (const std::exception &error) {
        debugLine(QStringLiteral("NetworkProvider: cannot read protection setting: ") + errorText(error));
        co_return true;
    }
}

QCoro::Task<> NetworkProvider::scanNetworks()
{
    if (m_scanning)
        co_return;
    QPointer<NetworkProvider> self(this);
    const bool enabled = co_await isProtectionEnabledByUser();
    if (!self)
        co_return;
    if (!enabled) {
        Q_EMIT changed();
        co_return;
    }
    m_scanning = true;
    Q_EMIT changed();
    try {
        const std::optional<QList<QVariantMap>> reply = co_await WifiChannel::scanNetworks();
        if (!self)
            co_return;
        noteWifiOutcome(nullptr);
        m_nearby.clear();
        for (const QVariantMap &entry : reply.value_or(QList<QVariantMap>()))
            m_nearby << WifiNetwork::fromScanEntry(entry);
        checkForThreats();
        if (m_currentNetwork) {
            co_await auditCurrentNetwork();
            if (!self)
                co_return;
        }
        updateStats(true);
    } catch (const std::exception &error) {
        // No native Wi-Fi component, a platform error or a malformed entry: the scan ends here, and
        // what the lists held at this moment stays.
        if (self)
            noteWifiOutcome(&error);
    }
    if (!self)
        co_return;
    m_scanning = false;
    Q_EMIT changed();
}

QCoro::Task<> NetworkProvider::refreshNetworkInfo()
{
    QPointer<NetworkProvider> self(this);
    Q_EMIT changed();
    try {
        const std::optional<QVariantMap> reply = co_await WifiChannel::getCurrentNetwork();
        if (!self)
            co_return;
        noteWifiOutcome(nullptr);
        if (reply)
            m_currentNetwork = WifiNetwork::fromCurrentNetwork(*reply);
    } catch (const std::exception &error) {
        // The previous current network stays.
        if (self)
            noteWifiOutcome(&error);
    }
    if (self)
        Q_EMIT changed();
}

void NetworkProvider::noteWifiOutcome(const std::exception *failure)
{
    const auto *channelError = dynamic_cast<const WifiChannelError *>(failure);
    if (!failure)
        m_wifiUnavailable = false;
    else if (channelError && channelError->failure() == WifiFailure::missingHandler)
        m_wifiUnavailable = true;
}

void NetworkProvider::dismissThreat(const QString &id)
{
    const qsizetype removed =
        m_threats.removeIf([&id](const NetworkThreat &threat) { return threat.id == id; });
    if (removed == 0)
        return;
    updateStats();
    Q_EMIT changed();
}

void NetworkProvider::checkForThreats()
{
    m_threats.clear();
    for (const WifiNetwork &suspect : m_nearby) {
        if (suspect.securityLevel != WifiSecurityLevel::open)
            continue;
        for (const WifiNetwork &other : m_nearby) {
            if (other.ssid == suspect.ssid && other.bssid != suspect.bssid && other.isSecure()) {
                m_threats << NetworkThreat{
                    QStringLiteral("evil_twin_") + suspect.bssid,
                    EvilTwinType,
                    QStringLiteral("Potential Evil Twin Detected"),
                    QStringLiteral(
                        "An unsecured network with the same name as \"%1\" was found. This could be a "
                        "rogue access point.")
                        .arg(suspect.ssid),
                    QStringLiteral("high"),
                    true,
                    QStringLiteral(
                        "Avoid connecting to this network. Verify with your network administrator.")};
                break;
            }
        }
    }
    if (m_currentNetwork && !m_currentNetwork->isSecure()) {
        m_threats << NetworkThreat{
            QStringLiteral("insecure_network"),
            QStringLiteral("insecure_wifi"),
            QStringLiteral("Insecure Network Connection"),
            QStringLiteral("You are connected to a network using %1 encryption which is not secure.")
                .arg(wifiSecurityLevelLabel(m_currentNetwork->securityLevel)),
            QStringLiteral("high"),
            true,
            QStringLiteral("Enable WPA2 or WPA3 encryption on your network, or use a VPN.")};
    }
    syncDnsHijackThreat();
}

void NetworkProvider::syncDnsHijackThreat()
{
    m_threats.removeIf([](const NetworkThreat &threat) { return threat.id == DnsHijackId; });
    if (!m_dnsResult || !m_dnsResult->isHijacked)
        return;
    m_threats << NetworkThreat{
        DnsHijackId,
        DnsHijackType,
        networkThreatTitle(DnsHijackType),
        m_dnsResult->hijackDescription.value_or(QStringLiteral(
            "The DNS resolver used by this device is rewriting answers for well-known domains.")),
        QStringLiteral("critical"),
        true,
        networkThreatRecommendation(DnsHijackType)};
}

QCoro::Task<> NetworkProvider::auditCurrentNetwork()
{
    if (!m_currentNetwork)
        co_return;
    const WifiNetwork network = *m_currentNetwork;
    QPointer<NetworkProvider> self(this);
    try {
        WifiAuditRequest request{network.ssid, network.bssid, wifiSecurityLevelName(network.securityLevel),
                                 network.signalStrength};
        const WifiAuditResult result = co_await KavandorApiClient::instance().auditWifi(std::move(request));
        if (!self)
            co_return;
        const QList<WifiThreat> findings = result.threats();
        for (qsizetype i = 0; i < findings.size(); ++i) {
            const WifiThreat &finding = findings.at(i);
            const QString id = QStringLiteral("wifi_%1_%2_%3").arg(network.bssid, finding.type).arg(i);
            const bool known = std::any_of(m_threats.cbegin(), m_threats.cend(),
                                           [&id](const NetworkThreat &threat) { return threat.id == id; });
            if (known)
                continue;
            m_threats << NetworkThreat{id,
                                       finding.type,
                                       networkThreatTitle(finding.type),
                                       finding.description,
                                       wireString(finding.severity),
                                       true,
                                       networkThreatRecommendation(finding.type)};
        }
    } catch (const std::exception &error) {
        debugLine(QStringLiteral("NetworkProvider: Failed to audit network: ") + errorText(error));
    }
}

void NetworkProvider::updateStats(bool countScan)
{
    NetworkSecurityStats stats;
    stats.totalScans = m_stats.totalScans + (countScan ? 1 : 0);
    stats.threatsDetected = static_cast<int>(m_threats.size());
    stats.openNetworksFound = static_cast<int>(openNetworks().size());
    stats.evilTwinsDetected =
        static_cast<int>(std::count_if(m_threats.cbegin(), m_threats.cend(), [](const NetworkThreat &threat) {
            return threat.type == EvilTwinType;
        }));
    m_stats = stats;
}

// ---- DNS security check

QString NetworkProvider::generateLeakCanaryToken()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QString token;
    token.reserve(32);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i)
        token.append(QLatin1Char(kDigits[random->bounded(16)]));
    return token;
}

bool NetworkProvider::isUsableCanaryZone(const QString &zone)
{
    // The token (32) and its dot must still fit in a name of 253 characters.
    if (zone.isEmpty() || zone.size() > 253 - 33)
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList labels = zone.split(QLatin1Char('.'));
    return std::all_of(labels.cbegin(), labels.cend(),
                       [](const QString &part) { return label.match(part).hasMatch(); });
}

DnsCheckResult NetworkProvider::readDnsCheckAnswer(const QJsonObject &answer,
                                                   QList<DnsCanaryResolution> lookups,
                                                   std::optional<QString> resolverHint)
{
    DnsCheckResult result;
    for (const QJsonValue &item : json::array(answer, QStringLiteral("security_issues"))) {
        if (!item.isObject())
            throw JsonTypeError(
                QStringLiteral("security_issues: expected objects, got %1").arg(json::typeName(item)));
        const QJsonObject issue = item.toObject();
        const QString title = json::string(issue, QStringLiteral("title"));
        const QString description = json::string(issue, QStringLiteral("description"));
        result.securityIssues << (title.isEmpty() ? description : title + QStringLiteral(": ") + description);
    }
    if (const auto provider = json::optObject(answer, QStringLiteral("provider")))
        result.providerName = json::optString(*provider, QStringLiteral("name"));
    if (const auto details = json::optObject(answer, QStringLiteral("hijack_details"))) {
        result.hijackDescription = json::optString(*details, QStringLiteral("description"));
        result.confidence = json::optNumber(*details, QStringLiteral("confidence"));
    }
    json::optString(answer, QStringLiteral("leak_canary_zone"));
    result.isHijacked = json::boolean(answer, QStringLiteral("is_hijacked"));
    json::optBool(answer, QStringLiteral("is_secure"));
    json::optBool(answer, QStringLiteral("is_encrypted"));
    result.hijackCheckStatus =
        json::string(answer, QStringLiteral("hijack_check_status"), QStringLiteral("unknown"));
    result.leakCheckStatus =
        json::string(answer, QStringLiteral("leak_check_status"), QStringLiteral("unknown"));
    // Read for its shape only: a malformed observation fails the check.
    DnsLeakObservation::fromJson(json::optObject(answer, QStringLiteral("leak_observation")));
    result.canaryResolutions = std::move(lookups);
    result.resolverHint = std::move(resolverHint);
    result.checkedAt = Clock::instance().now();
    return result;
}

QCoro::Task<std::optional<QString>> NetworkProvider::leakCanaryZone()
{
    if (!m_leakZone) {
        QPointer<NetworkProvider> self(this);
        try {
            const QString path = DnsLeakConfigPath;
            const QJsonObject config = co_await KavandorApiClient::instance().get<QJsonObject>(path);
            if (!self)
                co_return std::nullopt;
            const bool available = json::boolean(config, QStringLiteral("leak_check_available"));
            const std::optional<QString> zone = json::optString(config, QStringLiteral("canary_zone"));
            if (available && zone && !zone->isEmpty() && !isUsableCanaryZone(*zone))
                debugLine(QStringLiteral(
                    "DNS check: leak canary zone is not a valid host name; leak check skipped"));
            m_leakZone = available && zone && isUsableCanaryZone(*zone) ? *zone : QString();
        } catch (const std::exception &error) {
            debugLine(QStringLiteral("DNS check: leak canary config unavailable: ") + errorText(error));
            co_return std::nullopt;
        }
    }
    if (m_leakZone->isEmpty())
        co_return std::nullopt;
    // A copy: co_return moves from an lvalue it is given, which would empty the cache.
    std::optional<QString> zone = *m_leakZone;
    co_return zone;
}

QCoro::Task<> NetworkProvider::runDnsCheck()
{
    if (m_checkingDns)
        co_return;
    QPointer<NetworkProvider> self(this);
    const bool enabled = co_await isProtectionEnabledByUser();
    if (!self)
        co_return;
    if (!enabled) {
        m_dnsError = QStringLiteral("Network protection is disabled in Settings.");
        Q_EMIT changed();
        co_return;
    }
    m_checkingDns = true;
    m_dnsError.reset();
    Q_EMIT changed();
    try {
        co_await performDnsCheck();
    } catch (const std::exception &error) {
        if (self) {
            m_dnsError = QStringLiteral("DNS check failed: ") + errorText(error);
            debugLine(*m_dnsError);
        }
    }
    if (!self)
        co_return;
    m_checkingDns = false;
    Q_EMIT changed();
}

QCoro::Task<> NetworkProvider::performDnsCheck()
{
    QPointer<NetworkProvider> self(this);

    QList<DnsCanaryResolution> lookups;
    for (const QString &host : canaryHosts()) {
        const HostLookup lookup = co_await HostResolver::instance().lookup(host, kLookupTimeout);
        if (!self)
            co_return;
        lookups << resolutionOf(host, lookup);
    }

    std::optional<QString> hint;
    try {
        const std::optional<QStringList> servers = co_await WifiChannel::getDnsServers();
        if (servers && !servers->isEmpty())
            hint = servers->join(QLatin1Char(','));
    } catch (const WifiChannelError &error) {
        if (error.failure() == WifiFailure::missingHandler)
            debugLine(QStringLiteral("DNS check: resolver hint unavailable (no native handler)"));
        else if (error.failure() == WifiFailure::platformError)
            debugLine(QStringLiteral("DNS check: resolver hint unavailable: ") + error.message());
        else
            throw;
    }
    if (!self)
        co_return;

    const bool anySucceeded = std::any_of(lookups.cbegin(), lookups.cend(),
                                          [](const DnsCanaryResolution &r) { return r.succeeded(); });
    if (!anySucceeded && !hint) {
        QStringList parts;
        for (const DnsCanaryResolution &lookup : lookups)
            parts << lookup.canary + QStringLiteral(": ") +
                         lookup.error.value_or(QStringLiteral("no answers"));
        m_dnsError = QStringLiteral("DNS check could not run: local canary resolution failed (%1)")
                         .arg(parts.join(QStringLiteral("; ")));
        co_return;
    }

    std::optional<QString> token;
    const std::optional<QString> zone = co_await leakCanaryZone();
    if (!self)
        co_return;
    if (zone) {
        token = generateLeakCanaryToken();
        const HostLookup lookup =
            co_await HostResolver::instance().lookup(*token + QLatin1Char('.') + *zone, kLookupTimeout);
        if (!self)
            co_return;
        if (lookup.outcome == HostLookup::Outcome::failed)
            debugLine(QStringLiteral("DNS check: leak canary lookup failed (token still submitted): ") +
                      lookup.error);
        else if (lookup.outcome == HostLookup::Outcome::timedOut)
            debugLine(QStringLiteral("DNS check: leak canary lookup timed out (token still submitted)"));
    }

    const QString path = DnsCheckPath;
    const QJsonObject body = requestBody(lookups, hint, token);
    const QJsonObject answer = co_await KavandorApiClient::instance().post<QJsonObject>(path, body);
    if (!self)
        co_return;
    DnsCheckResult result = readDnsCheckAnswer(answer, lookups, hint);
    const QString newZone = json::string(answer, QStringLiteral("leak_canary_zone"));
    if (!newZone.isEmpty()) {
        if (isUsableCanaryZone(newZone))
            m_leakZone = newZone;
        else
            debugLine(QStringLiteral(
                "DNS check: leak canary zone is not a valid host name; kept the previous one"));
    }
    m_dnsResult = std::move(result);
    syncDnsHijackThreat();
}

} // namespace kav::app
