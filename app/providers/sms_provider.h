#pragma once
// The state behind SMS protection: the inbox list the platform bridge feeds, verdicts from the
// backend for one message or in batches of 10, the analysis history by message id (the newest 500,
// stored under "sms_analysis_history"), blocked senders and deleted message ids (preference string
// lists), the inbox figures, whether the backend answered the last analysis, the state of the inbox
// pipeline, and the manual check of pasted text. This build has no SMS inbox: the list stays empty
// and analyzeContent() is the path that produces verdicts.
#include "models/sms_inbox.h"
#include "services/platform/sms_platform_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace kav::app {

class PreferenceStore;

class SmsProvider : public QObject, public SmsMessageSink {
    Q_OBJECT
public:
    static constexpr int BatchSize = 10;
    static constexpr int MaxStoredHistory = 500;
    static constexpr int MaxDeletedIds = 2000;

    // `bridge` defaults to the shared one.
    explicit SmsProvider(SmsPlatformService *bridge = nullptr, QObject *parent = nullptr);
    ~SmsProvider() override;

    // Runs once: restores the stored state, binds the bridge, reads the inbox state.
    QCoro::Task<> init();
    QCoro::Task<> loadMessages();
    QCoro::Task<> analyzeAllMessages();
    QCoro::Task<std::optional<SmsAnalysisResult>> analyzeMessage(QString id) override;
    // The Check tab: the verdict on `content` exactly as given; nothing is stored.
    QCoro::Task<std::optional<SmsAnalysisResult>> analyzeContent(QString content,
                                                                 std::optional<QString> sender);
    void addMessage(const SmsMessage &message) override;
    void markAsRead(const QString &id);
    void deleteMessage(const QString &id);
    // True when the backend took the report; only then is the verdict dropped.
    QCoro::Task<bool> reportFalsePositive(QString id);
    QCoro::Task<> blockSender(QString sender) override;
    QCoro::Task<> unblockSender(QString sender);
    bool isSenderBlocked(const QString &sender) const { return m_blockedSenders.contains(sender); }
    void setFilter(SmsFilter filter);
    QCoro::Task<> requestSmsPermission();
    QCoro::Task<> loadBlockedSenders();

    const QList<SmsMessage> &messages() const { return m_messages; }
    QList<SmsMessage> filteredMessages() const;
    int unanalyzedCount() const;
    const SmsStats &stats() const { return m_stats; }
    SmsFilter filter() const { return m_filter; }
    SmsSort sort() const { return m_sort; }
    bool isAnalyzing() const { return m_isAnalyzing; }
    SmsPlatformStatus platformStatus() const { return m_platformStatus; }
    const std::optional<QString> &platformMessage() const { return m_platformMessage; }
    std::optional<bool> backendReachable() const { return m_backendReachable; }
    const std::optional<QString> &lastBackendError() const { return m_lastBackendError; }
    const std::optional<QDateTime> &lastScanAt() const { return m_lastScanAt; }
    const QStringList &blockedSenders() const { return m_blockedSenders; }
    const QStringList &deletedMessageIds() const { return m_deletedIds; }
    const QHash<QString, SmsAnalysisResult> &analysisHistory() const { return m_history; }
    bool protectionEnabled() const { return m_protectionEnabled; }
    bool notifyOnThreat() const { return m_notifyOnThreat; }
    bool autoBlockDangerous() const { return m_autoBlockDangerous; }

Q_SIGNALS:
    void changed();

private:
    bool isProtectionEnabledByUser();
    void recordBackendSuccess();
    void recordBackendFailure(const QString &error);
    void storeAnalysis(const QString &id, const SmsAnalysisResult &result, bool persist = true);
    void persistAnalysisHistory();
    void persistDeletedIds();
    void saveBlockedSenders();
    void markScanCompleted();
    void updateStats();
    void restoreState();
    qsizetype indexOf(const QString &id) const;

    SmsPlatformService &m_bridge;
    PreferenceStore *m_prefs = nullptr;
    bool m_initialized = false;
    QList<SmsMessage> m_messages;
    QStringList m_blockedSenders;
    QStringList m_deletedIds; // insertion order, no duplicates
    QHash<QString, SmsAnalysisResult> m_history;
    SmsStats m_stats;
    SmsFilter m_filter = SmsFilter::all;
    SmsSort m_sort = SmsSort::dateDesc;
    bool m_isAnalyzing = false;
    SmsPlatformStatus m_platformStatus = SmsPlatformStatus::unknown;
    std::optional<QString> m_platformMessage;
    std::optional<bool> m_backendReachable;
    std::optional<QString> m_lastBackendError;
    std::optional<QDateTime> m_lastScanAt;
    bool m_protectionEnabled = true;
    bool m_notifyOnThreat = true;
    bool m_autoBlockDangerous = false;
};

} // namespace kav::app
