#pragma once
// The state behind link protection: checks a typed link against the user's allow and block lists
// (answered at once, without a request) or against the backend's verdict, keeps the history of
// checks with its counters (the 100 newest finished checks are stored under "url_check_history"),
// looks up the reputation of one domain, and keeps the two lists mirrored with the backend (stored
// under "url_whitelist", "url_blacklist" and, for deletions the backend still owes,
// "url_list_pending_removals").
//
// Local verdicts are answered from hash sets kept beside the lists, so their cost does not grow with
// the lists' length. Work still running when the provider is deleted stops at its next await.
#include "core/millisecond_ids.h"
#include "models/api/link_models.h"
#include "providers/stored_history.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

class PreferenceStore;

// One row of the link history.
struct UrlCheckEntry {
    QString id;  // creation time in milliseconds since the epoch (made unique per provider)
    QString url; // the normalised link
    QDateTime checkedAt;
    std::optional<UrlReputationResult> result; // none while pending
    bool isPending = false;

    UrlCheckEntry copyWith(const UrlReputationResult &verdict) const;
    bool operator==(const UrlCheckEntry &) const = default;
};

// One domain of the allow or block list.
struct UrlListEntry {
    QString domain;
    QDateTime addedAt;
    std::optional<QString> reason;
    std::optional<QString> serverId;
    bool pendingSync = false;

    // Same domain, time and reason; the given server id (else the old one); pendingSync false.
    UrlListEntry copyWith(const std::optional<QString> &newServerId) const;
    QJsonObject toJson() const;
    // "domain" and "added_at" required texts; "reason", "server_id" optional texts; "pending_sync"
    // optional bool. Anything else throws.
    static UrlListEntry fromJson(const QJsonObject &json);
    bool operator==(const UrlListEntry &) const = default;
};

struct UrlStats {
    int totalChecked = 0;
    int blockedCount = 0;
    int safeCount = 0;
    int phishingCount = 0;
    int malwareCount = 0;
    int scamCount = 0;
    bool operator==(const UrlStats &) const = default;
};

class UrlProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxStoredHistory = 100;
    static constexpr int MaxRecentThreats = 10;

    // Sets the start values; no I/O.
    explicit UrlProvider(QObject *parent = nullptr);
    ~UrlProvider() override;

    // Restores history and lists, recounts, notifies, then starts the list synchronisation.
    QCoro::Task<> init();

    // The verdict for a typed link, or none (empty link, protection off, failure: see error()).
    QCoro::Task<std::optional<UrlReputationResult>> checkUrl(QString url);
    // The local verdict for a link from the allow and block lists, without any other effect; none
    // when the link's domain is on neither list.
    std::optional<UrlReputationResult> localVerdict(const QString &url) const;
    QCoro::Task<std::optional<DomainReputation>> getDomainDetails(QString domain);

    void removeFromHistory(const QString &id);
    void clearHistory();
    QCoro::Task<> loadHistory();

    QCoro::Task<> addToWhitelist(QString input);
    QCoro::Task<> addToBlacklist(QString input);
    // `domain` is compared exactly as passed: callers pass a stored entry's domain.
    QCoro::Task<> removeFromWhitelist(QString domain);
    QCoro::Task<> removeFromBlacklist(QString domain);
    QCoro::Task<> loadLists();
    QCoro::Task<> syncListsWithBackend();

    QList<UrlCheckEntry> history() const { return m_history; }
    QList<UrlListEntry> whitelist() const { return m_whitelist; }
    QList<UrlListEntry> blacklist() const { return m_blacklist; }
    QStringList pendingServerRemovals() const { return m_pendingRemovals; }
    QList<UrlCheckEntry> recentThreats() const;
    const UrlStats &stats() const { return m_stats; }
    const std::optional<DomainReputation> &domainDetails() const { return m_domainDetails; }
    bool isCheckingUrl() const { return m_isCheckingUrl; }
    bool listsSynced() const { return m_listsSynced; }
    const std::optional<QString> &listSyncError() const { return m_listSyncError; }
    const std::optional<QString> &error() const { return m_error; }

    // Trims white space; puts "https://" in front unless the text starts with a scheme "http://" or
    // "https://" (in any letter case). Nothing else changes.
    static QString normalizeUrl(const QString &text);
    // The lower-case host of the normalised text (IPv6 without brackets); the text as passed when it
    // has no host.
    static QString extractDomain(const QString &text);

Q_SIGNALS:
    void changed();

private:
    // extractDomain() of text already normalised; `text` (when given) is what a failure returns.
    static QString domainOfNormalized(const QString &normalized, const QString &text = {});
    PreferenceStore &prefs();
    bool isProtectionEnabledByUser();
    void updateStats();
    void saveHistory();
    void saveLists();
    void reindexLists();
    QList<UrlListEntry> decodeListPref(const QString &key);
    QList<UrlListEntry> entriesFromServer(const QJsonObject &answer) const;
    QCoro::Task<> addToList(QString input, bool allowList);
    QCoro::Task<> removeFromList(QString domain, bool allowList);
    UrlReputationResult allowVerdict(const QString &url, const QString &domain) const;
    UrlReputationResult blockVerdict(const QString &url, const QString &domain) const;

    PreferenceStore *m_prefs = nullptr;
    QList<UrlCheckEntry> m_history;
    QList<UrlListEntry> m_whitelist;
    QList<UrlListEntry> m_blacklist;
    QSet<QString> m_allowed; // domains of m_whitelist
    QSet<QString> m_blocked; // domains of m_blacklist
    QStringList m_pendingRemovals;
    UrlStats m_stats;
    std::optional<DomainReputation> m_domainDetails;
    bool m_isCheckingUrl = false;
    bool m_listsSynced = false;
    std::optional<QString> m_listSyncError;
    std::optional<QString> m_error;
    MillisecondIds m_ids;
    // The stored history; kept on disk when unreadable until the user clears the history.
    StoredHistory m_stored{QStringLiteral("url_check_history"), QStringLiteral("UrlProvider: "),
                           QStringLiteral("check history")};
};

} // namespace kav::app
