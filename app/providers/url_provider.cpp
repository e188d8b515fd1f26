#include "providers/url_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "services/api/api_endpoints.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace kav::app {

namespace {

const QString WhitelistKey = QStringLiteral("url_whitelist");
const QString BlacklistKey = QStringLiteral("url_blacklist");
const QString PendingRemovalsKey = QStringLiteral("url_list_pending_removals");
const QString ProtectionKey = QStringLiteral("prot_url");
const QString WhitelistPath = QStringLiteral("/api/v1/url/whitelist");
const QString BlacklistPath = QStringLiteral("/api/v1/url/blacklist");
const QString OnBlacklist = QStringLiteral("This domain is on your blacklist.");

void log(const QString &line)
{
    qDebug().noquote() << QStringLiteral("UrlProvider: ") + line;
}

// The HTTP status a failed generic request was answered with, when it was answered at all.
std::optional<int> failureStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        if (failure.response())
            return failure.response()->statusCode;
    } catch (const ApiError &apiError) {
        return apiError.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

// Texts built outside the coroutines (string literals inside their catch blocks upset GCC 12).
QString addFailureText(const QString &domain, std::exception_ptr error)
{
    return QStringLiteral("Failed to sync list entry \"%1\": %2").arg(domain, errorText(error));
}

QString removeFailureText(const QString &domain, std::exception_ptr error)
{
    return QStringLiteral("Failed to remove list entry \"%1\" from the backend: %2")
        .arg(domain, errorText(error));
}

QString syncFailureText(std::exception_ptr error)
{
    return QStringLiteral("List sync with backend failed: ") + errorText(error);
}

// The entry's path, or none for an id that cannot be one path segment (empty, "." or ".."): such an
// entry cannot be addressed on the backend at all.
std::optional<QString> listEntryPath(const QString &serverId)
{
    try {
        return QStringLiteral("/api/v1/url/list/") + ApiEndpoints::segment(serverId);
    } catch (const ApiError &) {
        log(QStringLiteral("list entry id \"%1\" cannot be addressed on the backend").arg(serverId));
        return std::nullopt;
    }
}

QString utcIso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject resultToJson(const UrlReputationResult &result)
{
    QJsonObject json;
    json.insert(QStringLiteral("url"), result.url);
    json.insert(QStringLiteral("domain"), result.domain);
    json.insert(QStringLiteral("is_safe"), result.isSafe);
    json.insert(QStringLiteral("should_block"), result.shouldBlock);
    json.insert(QStringLiteral("category"), wireString(result.category));
    json.insert(QStringLiteral("threat_level"), wireString(result.threatLevel));
    json.insert(QStringLiteral("confidence"), result.confidence);
    if (result.description)
        json.insert(QStringLiteral("description"), *result.description);
    json.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings));
    if (result.blockReason)
        json.insert(QStringLiteral("block_reason"), *result.blockReason);
    json.insert(QStringLiteral("allow_override"), result.allowOverride);
    if (result.campaignName)
        json.insert(QStringLiteral("campaign_name"), *result.campaignName);
    if (result.threatActorName)
        json.insert(QStringLiteral("threat_actor_name"), *result.threatActorName);
    json.insert(QStringLiteral("cache_hit"), result.cacheHit);
    json.insert(QStringLiteral("checked_at"), utcIso(result.checkedAt));
    return json;
}

UrlCheckEntry entryFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw JsonTypeError(QStringLiteral("expected an object, got %1").arg(json::typeName(value)));
    const QJsonObject object = value.toObject();
    UrlCheckEntry entry;
    entry.id = json::requiredString(object, QStringLiteral("id"));
    entry.url = json::requiredString(object, QStringLiteral("url"));
    entry.checkedAt = json::requiredDateTime(object, QStringLiteral("checked_at"));
    if (const auto result = json::optObject(object, QStringLiteral("result")))
        entry.result = UrlReputationResult::fromJson(*result);
    return entry;
}

bool isMalwareCategory(UrlCategory category)
{
    switch (category) {
    case UrlCategory::malware:
    case UrlCategory::cryptomining:
    case UrlCategory::cryptojacking:
    case UrlCategory::ransomware:
    case UrlCategory::commandAndControl:
    case UrlCategory::botnet:
    case UrlCategory::exploit:
    case UrlCategory::driveByDownload:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- records

UrlCheckEntry UrlCheckEntry::copyWith(const UrlReputationResult &verdict) const
{
    return UrlCheckEntry{id, url, checkedAt, verdict, false};
}

UrlListEntry UrlListEntry::copyWith(const std::optional<QString> &newServerId) const
{
    return UrlListEntry{domain, addedAt, reason, newServerId ? newServerId : serverId, false};
}

QJsonObject UrlListEntry::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("domain"), domain);
    json.insert(QStringLiteral("added_at"), json::toIso(addedAt));
    if (reason)
        json.insert(QStringLiteral("reason"), *reason);
    if (serverId)
        json.insert(QStringLiteral("server_id"), *serverId);
    json.insert(QStringLiteral("pending_sync"), pendingSync);
    return json;
}

UrlListEntry UrlListEntry::fromJson(const QJsonObject &json)
{
    UrlListEntry entry;
    entry.domain = json::requiredString(json, QStringLiteral("domain"));
    entry.addedAt = json::requiredDateTime(json, QStringLiteral("added_at"));
    entry.reason = json::optString(json, QStringLiteral("reason"));
    entry.serverId = json::optString(json, QStringLiteral("server_id"));
    entry.pendingSync = json::boolean(json, QStringLiteral("pending_sync"));
    return entry;
}

// ---- text helpers

QString UrlProvider::normalizeUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

QString UrlProvider::extractDomain(const QString &text)
{
    return domainOfNormalized(normalizeUrl(text), text);
}

QString UrlProvider::domainOfNormalized(const QString &normalized, const QString &text)
{
    const QString &fallback = text.isNull() ? normalized : text;
    const QUrl url(normalized, QUrl::StrictMode);
    if (!url.isValid())
        return fallback;
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    return host.isEmpty() ? fallback : host;
}

// ---- provider

UrlProvider::UrlProvider(QObject *parent) : QObject(parent) {}

UrlProvider::~UrlProvider() = default;

PreferenceStore &UrlProvider::prefs()
{
    if (!m_prefs)
        m_prefs = &PreferenceStore::instance();
    return *m_prefs;
}

bool UrlProvider::isProtectionEnabledByUser()
{
    try {
        return prefs().boolOr(ProtectionKey, true);
    } catch (...) {
        log(QStringLiteral("cannot read protection setting: ") + errorText(std::current_exception()));
        return true;
    }
}

QCoro::Task<> UrlProvider::init()
{
    QPointer<UrlProvider> self(this);
    co_await loadHistory();
    if (!self)
        co_return;
    co_await loadLists();
    if (!self)
        co_return;
    updateStats();
    Q_EMIT changed();
    startDetached(syncListsWithBackend(), "UrlProvider.syncListsWithBackend");
}

UrlReputationResult UrlProvider::allowVerdict(const QString &url, const QString &domain) const
{
    UrlReputationResult verdict;
    verdict.url = url;
    verdict.domain = domain;
    verdict.isSafe = true;
    verdict.shouldBlock = false;
    verdict.category = UrlCategory::safe;
    verdict.threatLevel = SeverityLevel::info;
    verdict.confidence = 1.0;
    verdict.checkedAt = Clock::instance().nowUtc(); // shown only as an age and stored as UTC
    verdict.recommendation = QStringLiteral("This domain is on your whitelist.");
    return verdict;
}

UrlReputationResult UrlProvider::blockVerdict(const QString &url, const QString &domain) const
{
    UrlReputationResult verdict;
    verdict.url = url;
    verdict.domain = domain;
    verdict.isSafe = false;
    verdict.shouldBlock = true;
    verdict.category = UrlCategory::unknown;
    verdict.threatLevel = SeverityLevel::high;
    verdict.confidence = 1.0;
    verdict.blockReason = OnBlacklist;
    verdict.checkedAt = Clock::instance().nowUtc(); // shown only as an age and stored as UTC
    verdict.threats = {UrlThreat{OnBlacklist}};
    verdict.recommendation = QStringLiteral("This domain has been manually blocked.");
    return verdict;
}

std::optional<UrlReputationResult> UrlProvider::localVerdict(const QString &url) const
{
    const QString normalized = normalizeUrl(url);
    const QString domain = domainOfNormalized(normalized);
    // The allow list wins: a domain on both lists is allowed.
    if (m_allowed.contains(domain))
        return allowVerdict(normalized, domain);
    if (m_blocked.contains(domain))
        return blockVerdict(normalized, domain);
    return std::nullopt;
}

QCoro::Task<std::optional<UrlReputationResult>> UrlProvider::checkUrl(QString url)
{
    if (url.isEmpty())
        co_return std::nullopt;
    if (!isProtectionEnabledByUser()) {
        m_error = QStringLiteral("URL protection is disabled in Settings.");
        Q_EMIT changed();
        co_return std::nullopt;
    }
    if (auto local = localVerdict(url))
        co_return local;

    const QString normalized = normalizeUrl(url);
    const QString id = m_ids.next();
    m_history.prepend(UrlCheckEntry{id, normalized, Clock::instance().now(), std::nullopt, true});
    m_isCheckingUrl = true;
    Q_EMIT changed();

    QPointer<UrlProvider> self(this);
    std::optional<UrlReputationResult> verdict;
    std::exception_ptr failure;
    try {
        verdict = co_await KavandorApiClient::instance().checkUrl(normalized);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return verdict;

    if (failure) {
        m_history.removeIf([&](const UrlCheckEntry &entry) { return entry.id == id; });
        m_isCheckingUrl = false;
        m_error = QStringLiteral("Failed to check URL: ") + errorText(failure);
        Q_EMIT changed();
        co_return std::nullopt;
    }
    for (UrlCheckEntry &entry : m_history) {
        if (entry.id == id) {
            entry = entry.copyWith(*verdict);
            break;
        }
    }
    updateStats();
    m_isCheckingUrl = false;
    saveHistory();
    Q_EMIT changed();
    co_return verdict;
}

QCoro::Task<std::optional<DomainReputation>> UrlProvider::getDomainDetails(QString domain)
{
    m_error.reset();
    Q_EMIT changed();
    QPointer<UrlProvider> self(this);
    std::optional<DomainReputation> record;
    std::exception_ptr failure;
    try {
        record = co_await KavandorApiClient::instance().getDomainReputation(domain);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return record;
    if (failure) {
        m_error = QStringLiteral("Failed to get domain details: ") + errorText(failure);
        Q_EMIT changed();
        co_return std::nullopt;
    }
    m_domainDetails = record;
    Q_EMIT changed();
    co_return record;
}

QList<UrlCheckEntry> UrlProvider::recentThreats() const
{
    QList<UrlCheckEntry> threats;
    for (const UrlCheckEntry &entry : m_history) {
        if (threats.size() >= MaxRecentThreats)
            break;
        if (entry.result && !entry.result->isSafe)
            threats.append(entry);
    }
    return threats;
}

void UrlProvider::removeFromHistory(const QString &id)
{
    m_history.removeIf([&](const UrlCheckEntry &entry) { return entry.id == id; });
    updateStats();
    saveHistory();
    Q_EMIT changed();
}

void UrlProvider::clearHistory()
{
    m_history.clear();
    // Clearing is the user's decision to drop whatever was stored, readable or not.
    m_stored.cleared();
    updateStats();
    saveHistory();
    Q_EMIT changed();
}

void UrlProvider::updateStats()
{
    UrlStats stats;
    for (const UrlCheckEntry &entry : m_history) {
        if (!entry.result)
            continue;
        const UrlReputationResult &verdict = *entry.result;
        ++stats.totalChecked;
        if (verdict.isSafe) {
            ++stats.safeCount;
            continue;
        }
        ++stats.blockedCount;
        if (verdict.category == UrlCategory::phishing || verdict.category == UrlCategory::typosquatting)
            ++stats.phishingCount;
        else if (isMalwareCategory(verdict.category))
            ++stats.malwareCount;
        else if (verdict.category == UrlCategory::scam)
            ++stats.scamCount;
    }
    m_stats = stats;
}

void UrlProvider::saveHistory()
{
    if (!m_prefs)
        return;
    QJsonArray array;
    for (const UrlCheckEntry &entry : m_history) {
        if (entry.isPending)
            continue;
        if (array.size() >= MaxStoredHistory)
            break;
        QJsonObject object;
        object.insert(QStringLiteral("id"), entry.id);
        object.insert(QStringLiteral("url"), entry.url);
        object.insert(QStringLiteral("checked_at"), json::toIso(entry.checkedAt));
        if (entry.result)
            object.insert(QStringLiteral("result"), resultToJson(*entry.result));
        array.append(object);
    }
    m_stored.write(*m_prefs, array);
}

QCoro::Task<> UrlProvider::loadHistory()
{
    if (const std::optional<QJsonArray> array = m_stored.readArray(prefs()))
        m_history = m_stored.decodeEach<UrlCheckEntry>(*array, entryFromJson);
    co_return;
}

// ---- lists

void UrlProvider::reindexLists()
{
    m_allowed.clear();
    m_blocked.clear();
    for (const UrlListEntry &entry : std::as_const(m_whitelist))
        m_allowed.insert(entry.domain);
    for (const UrlListEntry &entry : std::as_const(m_blacklist))
        m_blocked.insert(entry.domain);
}

QCoro::Task<> UrlProvider::addToWhitelist(QString input)
{
    return addToList(std::move(input), true);
}

QCoro::Task<> UrlProvider::addToBlacklist(QString input)
{
    return addToList(std::move(input), false);
}

QCoro::Task<> UrlProvider::removeFromWhitelist(QString domain)
{
    return removeFromList(std::move(domain), true);
}

QCoro::Task<> UrlProvider::removeFromBlacklist(QString domain)
{
    return removeFromList(std::move(domain), false);
}

QCoro::Task<> UrlProvider::addToList(QString input, bool allowList)
{
    const QString domain = extractDomain(input);
    const QSet<QString> &target = allowList ? m_allowed : m_blocked;
    if (target.contains(domain))
        co_return;

    QPointer<UrlProvider> self(this);
    const QList<UrlListEntry> &other = allowList ? m_blacklist : m_whitelist;
    qsizetype onOther = 0;
    for (const UrlListEntry &entry : other)
        onOther += entry.domain == domain ? 1 : 0;
    for (qsizetype i = 0; i < onOther; ++i) {
        co_await removeFromList(domain, !allowList);
        if (!self)
            co_return;
    }

    (allowList ? m_whitelist : m_blacklist)
        .append(UrlListEntry{domain, Clock::instance().now(), std::nullopt, std::nullopt, true});
    reindexLists();
    updateStats();
    Q_EMIT changed();

    const QString path = allowList ? WhitelistPath : BlacklistPath;
    const QJsonObject body{{QStringLiteral("domain"), domain}};
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().post<QJsonObject>(path, body);
        if (!self)
            co_return;
        const std::optional<QString> id = json::optString(answer, QStringLiteral("id"));
        QList<UrlListEntry> &list = allowList ? m_whitelist : m_blacklist;
        for (UrlListEntry &entry : list) {
            if (entry.domain == domain) {
                entry = entry.copyWith(id);
                break;
            }
        }
        m_listSyncError.reset();
    } catch (...) {
        if (!self)
            co_return;
        m_listSyncError = addFailureText(domain, std::current_exception());
        log(*m_listSyncError);
    }
    saveLists();
    Q_EMIT changed();
}

QCoro::Task<> UrlProvider::removeFromList(QString domain, bool allowList)
{
    QList<UrlListEntry> &list = allowList ? m_whitelist : m_blacklist;
    const qsizetype index =
        std::find_if(list.cbegin(), list.cend(), [&](const UrlListEntry &e) { return e.domain == domain; }) -
        list.cbegin();
    if (index >= list.size())
        co_return;
    const UrlListEntry removed = list.takeAt(index);
    reindexLists();
    updateStats();
    Q_EMIT changed();

    const std::optional<QString> path = removed.serverId ? listEntryPath(*removed.serverId) : std::nullopt;
    if (path) {
        QPointer<UrlProvider> self(this);
        try {
            co_await KavandorApiClient::instance().del(*path);
            if (!self)
                co_return;
            m_listSyncError.reset();
        } catch (...) {
            if (!self)
                co_return;
            if (!m_pendingRemovals.contains(*removed.serverId))
                m_pendingRemovals.append(*removed.serverId);
            m_listSyncError = removeFailureText(domain, std::current_exception());
            log(*m_listSyncError);
        }
    }
    saveLists();
    Q_EMIT changed();
}

void UrlProvider::saveLists()
{
    if (!m_prefs)
        return;
    auto encode = [](const QList<UrlListEntry> &list) {
        QJsonArray array;
        for (const UrlListEntry &entry : list)
            array.append(entry.toJson());
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    };
    const bool ok = m_prefs->setString(WhitelistKey, encode(m_whitelist)) &&
                    m_prefs->setString(BlacklistKey, encode(m_blacklist)) &&
                    m_prefs->setStringList(PendingRemovalsKey, m_pendingRemovals);
    if (!ok)
        log(QStringLiteral("failed to persist lists: the preference file could not be written"));
}

QList<UrlListEntry> UrlProvider::decodeListPref(const QString &key)
{
    try {
        const std::optional<QString> text = prefs().getString(key);
        if (!text || text->isEmpty())
            return {};
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw JsonFormatError(parseError.errorString());
        if (!document.isArray())
            throw JsonFormatError(QStringLiteral("not a JSON array"));
        return json::listOf<UrlListEntry>(document.array(), &UrlListEntry::fromJson);
    } catch (...) {
        log(QStringLiteral("failed to restore list \"%1\": %2")
                .arg(key, errorText(std::current_exception())));
        return {};
    }
}

QCoro::Task<> UrlProvider::loadLists()
{
    m_whitelist = decodeListPref(WhitelistKey);
    m_blacklist = decodeListPref(BlacklistKey);
    try {
        m_pendingRemovals = prefs().getStringList(PendingRemovalsKey).value_or(QStringList{});
    } catch (...) {
        log(QStringLiteral("failed to restore pending removals: ") + errorText(std::current_exception()));
        m_pendingRemovals.clear();
    }
    m_pendingRemovals.removeDuplicates();
    reindexLists();
    co_return;
}

QList<UrlListEntry> UrlProvider::entriesFromServer(const QJsonObject &answer) const
{
    QList<UrlListEntry> entries;
    const QJsonArray items = json::array(answer, QStringLiteral("entries"));
    const QDateTime now = Clock::instance().now();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (!item.isObject())
            throw JsonTypeError(
                QStringLiteral("entries[%1]: expected an object, got %2").arg(i).arg(json::typeName(item)));
        const QJsonObject object = item.toObject();
        const std::optional<QString> id = json::optString(object, QStringLiteral("id"));
        if (id && m_pendingRemovals.contains(*id))
            continue;
        const std::optional<bool> active = json::optBool(object, QStringLiteral("is_active"));
        if (active && !*active)
            continue;
        QString domain = json::string(object, QStringLiteral("domain"));
        if (domain.isEmpty())
            domain = json::optString(object, QStringLiteral("url"))
                         .value_or(json::string(object, QStringLiteral("pattern")));
        if (domain.isEmpty())
            continue;
        const QDateTime addedAt = json::dateTime(object, QStringLiteral("created_at"), now);
        entries.append(
            UrlListEntry{domain, addedAt, json::optString(object, QStringLiteral("reason")), id, false});
    }
    return entries;
}

QCoro::Task<> UrlProvider::syncListsWithBackend()
{
    QPointer<UrlProvider> self(this);
    KavandorApiClient &client = KavandorApiClient::instance();
    try {
        // 1. Deletions the backend still owes. A 404 means the entry is gone there already.
        const QStringList owed = m_pendingRemovals;
        for (const QString &id : owed) {
            const std::optional<QString> path = listEntryPath(id);
            try {
                if (path)
                    co_await client.del(*path);
            } catch (...) {
                if (!self)
                    co_return;
                if (failureStatus(std::current_exception()) != 404)
                    throw;
            }
            if (!self)
                co_return;
            m_pendingRemovals.removeAll(id);
        }

        // 2. Entries the backend has not accepted yet, allow list first.
        for (int pass = 0; pass < 2; ++pass) {
            const bool allowList = pass == 0;
            const QString path = allowList ? WhitelistPath : BlacklistPath;
            for (qsizetype i = 0; i < (allowList ? m_whitelist : m_blacklist).size(); ++i) {
                const UrlListEntry entry = (allowList ? m_whitelist : m_blacklist).at(i);
                if (!entry.pendingSync && entry.serverId)
                    continue;
                QJsonObject body{{QStringLiteral("domain"), entry.domain}};
                if (entry.reason && !entry.reason->isEmpty())
                    body.insert(QStringLiteral("reason"), *entry.reason);
                const QJsonObject answer = co_await client.post<QJsonObject>(path, body);
                if (!self)
                    co_return;
                QList<UrlListEntry> &list = allowList ? m_whitelist : m_blacklist;
                // The list may have changed while the request ran: update the entry where it is now.
                for (UrlListEntry &current : list) {
                    if (current == entry) {
                        current = entry.copyWith(json::optString(answer, QStringLiteral("id")));
                        break;
                    }
                }
            }
        }

        // 3. Both server lists, fetched before either local list changes.
        const QJsonObject allowed = co_await client.get<QJsonObject>(WhitelistPath);
        if (!self)
            co_return;
        const QJsonObject blocked = co_await client.get<QJsonObject>(BlacklistPath);
        if (!self)
            co_return;
        auto newWhitelist = entriesFromServer(allowed);
        auto newBlacklist = entriesFromServer(blocked);
        m_whitelist = std::move(newWhitelist);
        m_blacklist = std::move(newBlacklist);
        m_listsSynced = true;
        m_listSyncError.reset();
    } catch (...) {
        if (!self)
            co_return;
        m_listsSynced = false;
        m_listSyncError = syncFailureText(std::current_exception());
        log(*m_listSyncError);
    }
    reindexLists();
    updateStats();
    saveLists();
    Q_EMIT changed();
}

} // namespace kav::app
