#include "providers/sms_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "services/api/api_error.h"
#include "services/api/kavandor_api_client.h"
#include "services/desktop/ordered_json.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <exception>

namespace kav::app {

namespace {

const QString BlockedKey = QStringLiteral("sms_blocked_senders");
const QString DeletedKey = QStringLiteral("sms_deleted_message_ids");
const QString HistoryKey = QStringLiteral("sms_analysis_history");
const QString LastScanKey = QStringLiteral("sms_last_scan_at");
const QString ProtectionEnabledKey = QStringLiteral("sms_protection_enabled");
const QString NotifyKey = QStringLiteral("sms_notify_on_threat");
const QString AutoBlockKey = QStringLiteral("sms_auto_block_dangerous");
const QString UserSwitchKey = QStringLiteral("prot_sms");

void log(const QString &line)
{
    qDebug().noquote() << QStringLiteral("SmsProvider: ") + line;
}

QString utcIso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

OrderedJson historyEntry(const SmsAnalysisResult &result)
{
    OrderedJson entry = OrderedJson::object();
    entry.insert(QStringLiteral("id"), result.id);
    entry.insert(QStringLiteral("message_id"), result.messageId);
    entry.insert(QStringLiteral("is_threat"), result.isThreat);
    entry.insert(QStringLiteral("threat_level"), result.rawThreatLevel());
    if (result.threatType)
        entry.insert(QStringLiteral("threat_type"), wireString(*result.threatType));
    entry.insert(QStringLiteral("confidence"), result.confidence);
    entry.insert(QStringLiteral("description"), result.description);
    OrderedJson recommendations = OrderedJson::array();
    for (const QString &line : result.recommendations)
        recommendations.append(line);
    entry.insert(QStringLiteral("recommendations"), recommendations);
    entry.insert(QStringLiteral("analyzed_at"), utcIso(result.analyzedAt));
    return entry;
}

SmsAnalysisRequest requestFor(const SmsMessage &message)
{
    return SmsAnalysisRequest{message.content, message.sender, message.timestamp};
}

} // namespace

SmsProvider::SmsProvider(SmsPlatformService *bridge, QObject *parent)
    : QObject(parent), m_bridge(bridge ? *bridge : SmsPlatformService::instance())
{
}

SmsProvider::~SmsProvider()
{
    m_bridge.unbind(this);
}

bool SmsProvider::isProtectionEnabledByUser()
{
    try {
        if (!m_prefs)
            m_prefs = &PreferenceStore::instance();
        return m_prefs->boolOr(UserSwitchKey, true);
    } catch (const std::exception &error) {
        log(QStringLiteral("cannot read protection setting: ") + QString::fromUtf8(error.what()));
        return true;
    }
}

QCoro::Task<> SmsProvider::init()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    QPointer<SmsProvider> self(this);
    m_prefs = &PreferenceStore::instance();
    co_await loadBlockedSenders();
    if (!self)
        co_return;
    restoreState();
    co_await m_bridge.init(this);
    if (!self)
        co_return;
    co_await m_bridge.updateSettings(m_autoBlockDangerous, m_notifyOnThreat, m_protectionEnabled);
    if (!self)
        co_return;
    updateStats();
    Q_EMIT changed();
    co_await loadMessages();
}

void SmsProvider::restoreState()
{
    if (!m_prefs)
        return;
    PreferenceStore &prefs = *m_prefs;
    try {
        m_deletedIds.clear();
        for (const QString &id : prefs.getStringList(DeletedKey).value_or(QStringList()))
            if (!m_deletedIds.contains(id))
                m_deletedIds.append(id);
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to load deleted ids: ") + QString::fromUtf8(error.what()));
    }
    try {
        m_protectionEnabled = prefs.boolOr(ProtectionEnabledKey, true);
        m_notifyOnThreat = prefs.boolOr(NotifyKey, true);
        m_autoBlockDangerous = prefs.boolOr(AutoBlockKey, false);
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to load settings: ") + QString::fromUtf8(error.what()));
    }
    try {
        const QString text = prefs.getString(HistoryKey).value_or(QString());
        if (!text.isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
            if (parseError.error != QJsonParseError::NoError)
                throw JsonFormatError(parseError.errorString());
            if (!document.isObject())
                throw JsonFormatError(QStringLiteral("the stored history is not an object"));
            const QJsonObject object = document.object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                try {
                    if (!it.value().isObject())
                        throw JsonTypeError(QStringLiteral("expected an object, got ") +
                                            json::typeName(it.value()));
                    m_history.insert(it.key(), SmsAnalysisResult::fromJson(it.value().toObject()));
                } catch (const std::exception &error) {
                    log(QStringLiteral("dropping unreadable analysis for ") + it.key() +
                        QStringLiteral(": ") + QString::fromUtf8(error.what()));
                }
            }
        }
    } catch (const std::exception &error) {
        m_history.clear();
        log(QStringLiteral("failed to load analysis history: ") + QString::fromUtf8(error.what()));
    }
    try {
        if (const auto text = prefs.getString(LastScanKey))
            if (const auto time = parseIsoDateTime(*text))
                m_lastScanAt = time->toLocalTime();
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to load last scan time: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SmsProvider::loadBlockedSenders()
{
    if (!m_prefs)
        co_return;
    QStringList stored;
    try {
        stored = m_prefs->getStringList(BlockedKey).value_or(QStringList());
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to load blocked senders: ") + QString::fromUtf8(error.what()));
    }
    QSet<QString> set(stored.begin(), stored.end());
    for (const QString &sender : std::as_const(m_blockedSenders))
        set.insert(sender);
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    m_blockedSenders = sorted;
    if (set.size() != stored.size())
        saveBlockedSenders();
}

void SmsProvider::saveBlockedSenders()
{
    if (!m_prefs)
        return;
    try {
        m_prefs->setStringList(BlockedKey, m_blockedSenders);
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to persist blocked senders: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SmsProvider::loadMessages()
{
    Q_EMIT changed();
    // This platform has no inbox to read.
    m_platformStatus = SmsPlatformStatus::unsupported;
    m_platformMessage = m_bridge.unsupportedReason();
    Q_EMIT changed();
    if (m_platformStatus == SmsPlatformStatus::ready && unanalyzedCount() > 0)
        co_await analyzeAllMessages();
}

void SmsProvider::recordBackendSuccess()
{
    m_backendReachable = true;
    m_lastBackendError.reset();
}

void SmsProvider::recordBackendFailure(const QString &error)
{
    m_backendReachable = false;
    m_lastBackendError = error;
}

qsizetype SmsProvider::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_messages.size(); ++i)
        if (m_messages.at(i).id == id)
            return i;
    return -1;
}

void SmsProvider::addMessage(const SmsMessage &message)
{
    if (!message.id.isEmpty() && m_deletedIds.contains(message.id))
        return;
    const qsizetype index = indexOf(message.id);
    if (index < 0) {
        SmsMessage copy = message;
        if (!copy.analysisResult && m_history.contains(message.id))
            copy.analysisResult = m_history.value(message.id);
        m_messages.prepend(copy);
    } else {
        m_messages[index] = message;
    }
    updateStats();
    Q_EMIT changed();
}

QCoro::Task<std::optional<SmsAnalysisResult>> SmsProvider::analyzeMessage(QString id)
{
    if (!isProtectionEnabledByUser()) {
        Q_EMIT changed();
        co_return std::nullopt;
    }
    qsizetype index = indexOf(id);
    if (index < 0)
        co_return std::nullopt;
    m_messages[index] = m_messages.at(index).copyWith(std::nullopt, true);
    Q_EMIT changed();
    const SmsAnalysisRequest request = requestFor(m_messages.at(index));
    QPointer<SmsProvider> self(this);
    std::optional<SmsAnalysisResult> verdict;
    std::exception_ptr failure;
    try {
        verdict = co_await KavandorApiClient::instance().analyzeSms(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return verdict;
    index = indexOf(id);
    if (failure) {
        recordBackendFailure(errorText(failure));
        if (index >= 0)
            m_messages[index] = m_messages.at(index).copyWith(std::nullopt, false);
        Q_EMIT changed();
        co_return std::nullopt;
    }
    recordBackendSuccess();
    if (index >= 0)
        m_messages[index] = m_messages.at(index).copyWith(verdict, false);
    storeAnalysis(id, *verdict);
    markScanCompleted();
    updateStats();
    Q_EMIT changed();
    co_return verdict;
}

QCoro::Task<> SmsProvider::analyzeAllMessages()
{
    if (m_isAnalyzing)
        co_return;
    if (!isProtectionEnabledByUser()) {
        Q_EMIT changed();
        co_return;
    }
    m_isAnalyzing = true;
    Q_EMIT changed();
    QList<SmsMessage> pending;
    for (const SmsMessage &message : std::as_const(m_messages))
        if (!message.analysisResult)
            pending.append(message);
    QPointer<SmsProvider> self(this);
    int succeeded = 0;
    for (qsizetype offset = 0; offset < pending.size(); offset += BatchSize) {
        const QList<SmsMessage> slice = pending.mid(offset, BatchSize);
        QList<SmsAnalysisRequest> requests;
        for (const SmsMessage &message : slice)
            requests.append(requestFor(message));
        QList<SmsAnalysisResult> results;
        std::exception_ptr failure;
        try {
            results = co_await KavandorApiClient::instance().analyzeSmssBatch(requests);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            const QString text = errorText(failure);
            recordBackendFailure(text);
            log(QStringLiteral("batch analyze failed: ") + text);
            continue;
        }
        ++succeeded;
        recordBackendSuccess();
        for (qsizetype k = 0; k < slice.size() && k < results.size(); ++k) {
            const QString &id = slice.at(k).id;
            if (const qsizetype index = indexOf(id); index >= 0)
                m_messages[index] = m_messages.at(index).copyWith(results.at(k), false);
            storeAnalysis(id, results.at(k), false);
        }
        Q_EMIT changed();
    }
    if (succeeded > 0) {
        persistAnalysisHistory();
        markScanCompleted();
    }
    updateStats();
    m_isAnalyzing = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<SmsAnalysisResult>> SmsProvider::analyzeContent(QString content,
                                                                          std::optional<QString> sender)
{
    if (!isProtectionEnabledByUser()) {
        Q_EMIT changed();
        co_return std::nullopt;
    }
    const SmsAnalysisRequest request{content, sender, std::nullopt};
    QPointer<SmsProvider> self(this);
    std::optional<SmsAnalysisResult> verdict;
    std::exception_ptr failure;
    try {
        verdict = co_await KavandorApiClient::instance().analyzeSms(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return verdict;
    if (failure)
        recordBackendFailure(errorText(failure));
    else
        recordBackendSuccess();
    Q_EMIT changed();
    co_return verdict;
}

void SmsProvider::storeAnalysis(const QString &id, const SmsAnalysisResult &result, bool persist)
{
    if (id.isEmpty())
        return;
    m_history.insert(id, result);
    if (persist)
        persistAnalysisHistory();
}

void SmsProvider::persistAnalysisHistory()
{
    if (!m_prefs)
        return;
    QList<std::pair<QString, const SmsAnalysisResult *>> entries;
    entries.reserve(m_history.size());
    for (auto it = m_history.cbegin(); it != m_history.cend(); ++it)
        entries.append({it.key(), &it.value()});
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.second->analyzedAt < b.second->analyzedAt;
    });
    QStringList evicted;
    if (entries.size() > MaxStoredHistory) {
        const qsizetype drop = entries.size() - MaxStoredHistory;
        for (qsizetype i = 0; i < drop; ++i)
            evicted.append(entries.at(i).first);
        entries.remove(0, drop);
    }
    OrderedJson object = OrderedJson::object();
    for (const auto &[id, result] : entries)
        object.insert(id, historyEntry(*result));
    const QString text = QString::fromUtf8(object.toJson(false));
    for (const QString &id : evicted)
        m_history.remove(id);
    try {
        m_prefs->setString(HistoryKey, text);
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to persist analysis history: ") + QString::fromUtf8(error.what()));
    }
}

void SmsProvider::markScanCompleted()
{
    m_lastScanAt = Clock::instance().now();
    if (!m_prefs)
        return;
    try {
        m_prefs->setString(LastScanKey, utcIso(*m_lastScanAt));
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to persist last scan time: ") + QString::fromUtf8(error.what()));
    }
}

void SmsProvider::deleteMessage(const QString &id)
{
    m_messages.removeIf([&](const SmsMessage &message) { return message.id == id; });
    if (!id.isEmpty()) {
        m_deletedIds.removeAll(id);
        m_deletedIds.append(id);
        persistDeletedIds();
    }
    updateStats();
    Q_EMIT changed();
}

void SmsProvider::persistDeletedIds()
{
    if (!m_prefs)
        return;
    if (m_deletedIds.size() > MaxDeletedIds)
        m_deletedIds.remove(0, m_deletedIds.size() - MaxDeletedIds);
    try {
        m_prefs->setStringList(DeletedKey, m_deletedIds);
    } catch (const std::exception &error) {
        log(QStringLiteral("failed to persist deleted ids: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> SmsProvider::reportFalsePositive(QString id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        co_return false;
    const QString content = m_messages.at(index).content;
    QPointer<SmsProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().reportSmsFalsePositive(id, content);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The verdict stays: the backend has not taken the report.
        qDebug().noquote() << QStringLiteral("Failed to report false positive: ") + errorText(failure);
        co_return false;
    }
    if (!self)
        co_return true;
    if (const qsizetype now = indexOf(id); now >= 0)
        m_messages[now] = m_messages.at(now).withoutVerdict();
    m_history.remove(id);
    persistAnalysisHistory();
    updateStats();
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<> SmsProvider::blockSender(QString sender)
{
    if (m_blockedSenders.contains(sender))
        co_return;
    m_blockedSenders.append(sender);
    saveBlockedSenders();
    updateStats();
    Q_EMIT changed();
}

QCoro::Task<> SmsProvider::unblockSender(QString sender)
{
    if (!m_blockedSenders.removeOne(sender))
        co_return;
    saveBlockedSenders();
    updateStats();
    Q_EMIT changed();
}

void SmsProvider::markAsRead(const QString &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    m_messages[index] = m_messages.at(index).copyWith(std::nullopt, std::nullopt, true);
    Q_EMIT changed();
}

QList<SmsMessage> SmsProvider::filteredMessages() const
{
    QList<SmsMessage> out;
    for (const SmsMessage &message : m_messages)
        if (passes(m_filter, message))
            out.append(message);
    std::stable_sort(out.begin(), out.end(),
                     [](const SmsMessage &a, const SmsMessage &b) { return a.timestamp > b.timestamp; });
    return out;
}

int SmsProvider::unanalyzedCount() const
{
    return int(std::count_if(m_messages.begin(), m_messages.end(),
                             [](const SmsMessage &message) { return !message.analysisResult; }));
}

void SmsProvider::setFilter(SmsFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Q_EMIT changed();
}

QCoro::Task<> SmsProvider::requestSmsPermission()
{
    QPointer<SmsProvider> self(this);
    std::optional<QString> unavailable;
    bool failed = false;
    try {
        co_await m_bridge.requestSmsPermission();
    } catch (const SmsPlatformUnavailableException &error) {
        unavailable = error.message();
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (!self || !failed)
        co_return;
    if (unavailable) {
        m_platformStatus = SmsPlatformStatus::unsupported;
        m_platformMessage = unavailable;
    }
    Q_EMIT changed();
}

void SmsProvider::updateStats()
{
    SmsStats stats;
    for (const SmsAnalysisResult &result : std::as_const(m_history)) {
        switch (result.threatLevel) {
        case SmsThreatLevel::safe:
            break;
        case SmsThreatLevel::suspicious:
            ++stats.threatsDetected;
            break;
        case SmsThreatLevel::dangerous:
            ++stats.threatsDetected;
            ++stats.highThreats;
            break;
        case SmsThreatLevel::critical:
            ++stats.threatsDetected;
            ++stats.criticalThreats;
            break;
        }
    }
    stats.totalMessages = int(m_messages.size());
    stats.analyzedMessages =
        int(std::count_if(m_messages.begin(), m_messages.end(),
                          [](const SmsMessage &message) { return bool(message.analysisResult); }));
    stats.blockedSenders = int(m_blockedSenders.size());
    m_stats = stats;
}

} // namespace kav::app
