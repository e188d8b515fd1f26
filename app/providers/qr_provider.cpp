#include "providers/qr_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <array>
#include <exception>
#include <utility>

namespace kav::app {

namespace {

const QString ProtectionKey = QStringLiteral("prot_qr");

void log(const QString &line)
{
    qDebug().noquote() << QStringLiteral("QrProvider: ") + line;
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject threatToJson(const QrThreat &threat)
{
    QJsonObject json;
    json.insert(QStringLiteral("type"), threat.type);
    json.insert(QStringLiteral("severity"), wireString(threat.severity));
    json.insert(QStringLiteral("description"), threat.description);
    if (threat.evidence)
        json.insert(QStringLiteral("evidence"), *threat.evidence);
    if (const auto &match = threat.threatIntelMatch) {
        json.insert(QStringLiteral("threat_intel_match"),
                    QJsonObject{{QStringLiteral("indicator_id"), match->indicatorId},
                                {QStringLiteral("indicator_type"), match->indicatorType},
                                {QStringLiteral("campaign"), optionalText(match->campaign)},
                                {QStringLiteral("threat_actor"), optionalText(match->threatActor)},
                                {QStringLiteral("confidence"), match->confidence}});
    }
    return json;
}

QJsonObject resultToJson(const QrScanResult &result)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), result.id);
    json.insert(QStringLiteral("raw_content"), result.rawContent);
    json.insert(QStringLiteral("content_type"), result.contentType);
    json.insert(QStringLiteral("threat_level"), wireString(result.threatLevel));
    json.insert(QStringLiteral("threat_score"), result.threatScore);
    QJsonArray threats;
    for (const QrThreat &threat : result.threats)
        threats.append(threatToJson(threat));
    json.insert(QStringLiteral("threats"), threats);
    if (result.parsedContent)
        json.insert(QStringLiteral("parsed_content"), *result.parsedContent);
    json.insert(QStringLiteral("is_safe"), result.isSafe);
    json.insert(QStringLiteral("should_block"), result.shouldBlock);
    json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
    json.insert(QStringLiteral("recommendations"), QJsonArray::fromStringList(result.recommendations));
    json.insert(QStringLiteral("scanned_at"), result.scannedAt.toUTC().toString(Qt::ISODateWithMs));
    if (result.analysisDuration)
        json.insert(QStringLiteral("analysis_duration"), qint64(result.analysisDuration->count()) * 1000);
    return json;
}

// Local time with six fraction digits and no zone (the clock keeps milliseconds).
QString localMicros(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

} // namespace

SmsThreatLevel qrDisplayLevel(QrThreatLevel level)
{
    switch (level) {
    case QrThreatLevel::safe:
        return SmsThreatLevel::safe;
    case QrThreatLevel::high:
        return SmsThreatLevel::dangerous;
    case QrThreatLevel::critical:
        return SmsThreatLevel::critical;
    case QrThreatLevel::low:
    case QrThreatLevel::medium:
    case QrThreatLevel::unknown:
        break;
    }
    return SmsThreatLevel::suspicious;
}

QrScanEntry QrScanEntry::copyWith(const std::optional<QString> &newContentType,
                                  const QrScanResult &verdict) const
{
    return QrScanEntry{id, content, newContentType, scannedAt, verdict, false};
}

QJsonObject QrProvider::entryToJson(const QrScanEntry &entry)
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), entry.id);
    json.insert(QStringLiteral("content"), entry.content);
    json.insert(QStringLiteral("content_type"), optionalText(entry.contentType));
    json.insert(QStringLiteral("scanned_at"), localMicros(entry.scannedAt));
    if (entry.result)
        json.insert(QStringLiteral("result"), resultToJson(*entry.result));
    return json;
}

QrScanEntry QrProvider::entryFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw JsonTypeError(QStringLiteral("expected an object, got %1").arg(json::typeName(value)));
    const QJsonObject object = value.toObject();
    QrScanEntry entry;
    entry.id = json::requiredString(object, QStringLiteral("id"));
    entry.content = json::requiredString(object, QStringLiteral("content"));
    entry.contentType = json::optString(object, QStringLiteral("content_type"));
    entry.scannedAt = json::requiredDateTime(object, QStringLiteral("scanned_at"));
    if (const auto result = json::optObject(object, QStringLiteral("result")))
        entry.result = QrScanResult::fromJson(*result);
    return entry;
}

QString QrProvider::getContentTypeDisplayName(const QString &type)
{
    static const std::array<std::pair<QLatin1String, QLatin1String>, 11> names{{
        {QLatin1String("url"), QLatin1String("URL")},
        {QLatin1String("text"), QLatin1String("Plain Text")},
        {QLatin1String("email"), QLatin1String("Email")},
        {QLatin1String("phone"), QLatin1String("Phone Number")},
        {QLatin1String("sms"), QLatin1String("SMS")},
        {QLatin1String("wifi"), QLatin1String("Wi-Fi Network")},
        {QLatin1String("vcard"), QLatin1String("Contact (vCard)")},
        {QLatin1String("geo"), QLatin1String("Location")},
        {QLatin1String("event"), QLatin1String("Calendar Event")},
        {QLatin1String("crypto"), QLatin1String("Cryptocurrency")},
        {QLatin1String("app_link"), QLatin1String("App Link")},
    }};
    const QString word = type.toLower();
    for (const auto &[key, name] : names) {
        if (word == key)
            return name;
    }
    return QStringLiteral("Unknown");
}

QString QrProvider::detectContentType(const QString &content)
{
    static const std::array<std::pair<QLatin1String, QLatin1String>, 13> prefixes{{
        {QLatin1String("http://"), QLatin1String("url")},
        {QLatin1String("https://"), QLatin1String("url")},
        {QLatin1String("mailto:"), QLatin1String("email")},
        {QLatin1String("tel:"), QLatin1String("phone")},
        {QLatin1String("sms:"), QLatin1String("sms")},
        {QLatin1String("smsto:"), QLatin1String("sms")},
        {QLatin1String("wifi:"), QLatin1String("wifi")},
        {QLatin1String("begin:vcard"), QLatin1String("vcard")},
        {QLatin1String("geo:"), QLatin1String("geo")},
        {QLatin1String("begin:vevent"), QLatin1String("event")},
        {QLatin1String("bitcoin:"), QLatin1String("crypto")},
        {QLatin1String("ethereum:"), QLatin1String("crypto")},
        {QLatin1String("litecoin:"), QLatin1String("crypto")},
    }};
    for (const auto &[prefix, word] : prefixes) {
        if (content.startsWith(prefix, Qt::CaseInsensitive))
            return word;
    }
    return QStringLiteral("text");
}

QrProvider::QrProvider(QObject *parent) : QObject(parent)
{
    startDetached(init(), "QrProvider.init");
}

QrProvider::~QrProvider() = default;

PreferenceStore &QrProvider::prefs()
{
    if (!m_prefs)
        m_prefs = &PreferenceStore::instance();
    return *m_prefs;
}

bool QrProvider::isProtectionEnabledByUser()
{
    try {
        return prefs().boolOr(ProtectionKey, true);
    } catch (...) {
        log(QStringLiteral("cannot read protection setting: ") + errorText(std::current_exception()));
        return true;
    }
}

QCoro::Task<> QrProvider::init()
{
    QPointer<QrProvider> self(this);
    co_await loadHistory();
    if (!self)
        co_return;
    updateStats();
    Q_EMIT changed();
}

QCoro::Task<> QrProvider::loadHistory()
{
    if (const std::optional<QJsonArray> array = m_stored.readArray(prefs()))
        m_history = m_stored.decodeEach<QrScanEntry>(*array, &QrProvider::entryFromJson);
    co_return;
}

QCoro::Task<std::optional<QrScanResult>> QrProvider::scanQrCode(QString content,
                                                                std::optional<QString> contentType)
{
    if (content.isEmpty())
        co_return std::nullopt;
    if (!isProtectionEnabledByUser()) {
        m_error = QStringLiteral("QR protection is disabled in Settings.");
        Q_EMIT changed();
        co_return std::nullopt;
    }
    const QString id = m_ids.next();
    m_history.prepend(QrScanEntry{id, content, contentType, Clock::instance().now(), std::nullopt, true});
    m_isScanning = true;
    Q_EMIT changed();

    QPointer<QrProvider> self(this);
    std::optional<QrScanResult> verdict;
    std::exception_ptr failure;
    QrScanRequest request;
    request.content = content;
    try {
        verdict = co_await KavandorApiClient::instance().scanQrCode(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return verdict;
    if (failure) {
        m_history.removeIf([&](const QrScanEntry &entry) { return entry.id == id; });
        m_isScanning = false;
        m_error = QStringLiteral("Failed to scan QR code: ") + errorText(failure);
        Q_EMIT changed();
        co_return std::nullopt;
    }
    for (QrScanEntry &entry : m_history) {
        if (entry.id == id) {
            entry = entry.copyWith(verdict->contentType, *verdict);
            break;
        }
    }
    updateStats();
    m_isScanning = false;
    saveHistory();
    Q_EMIT changed();
    co_return verdict;
}

QCoro::Task<bool> QrProvider::reportFalsePositive(QString content)
{
    if (content.isEmpty())
        co_return false;
    m_error.reset();
    Q_EMIT changed();
    QPointer<QrProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().reportQrFalsePositive(content);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    if (failure) {
        m_error = QStringLiteral("Failed to report false positive: ") + errorText(failure);
        Q_EMIT changed();
        co_return false;
    }
    Q_EMIT changed();
    co_return true;
}

void QrProvider::removeFromHistory(const QString &id)
{
    m_history.removeIf([&](const QrScanEntry &entry) { return entry.id == id; });
    updateStats();
    saveHistory();
    Q_EMIT changed();
}

void QrProvider::clearHistory()
{
    m_history.clear();
    // Clearing is the user's decision to drop whatever was stored, readable or not.
    m_stored.cleared();
    updateStats();
    saveHistory();
    Q_EMIT changed();
}

QList<QrScanEntry> QrProvider::recentThreats() const
{
    QList<QrScanEntry> threats;
    for (const QrScanEntry &entry : m_history) {
        if (threats.size() >= MaxRecentThreats)
            break;
        if (entry.hasThreats())
            threats.append(entry);
    }
    return threats;
}

void QrProvider::updateStats()
{
    QrStats stats;
    for (const QrScanEntry &entry : m_history) {
        if (!entry.result)
            continue;
        ++stats.totalScanned;
        if (entry.result->threatLevel == QrThreatLevel::safe)
            ++stats.safeScans;
        else if (entry.result->hasThreats())
            ++stats.threatsDetected;
    }
    m_stats = stats;
}

void QrProvider::saveHistory()
{
    if (!m_prefs)
        return;
    QJsonArray array;
    for (const QrScanEntry &entry : m_history) {
        if (entry.isScanning)
            continue;
        if (array.size() >= MaxStoredHistory)
            break;
        array.append(entryToJson(entry));
    }
    m_stored.write(*m_prefs, array);
}

} // namespace kav::app
