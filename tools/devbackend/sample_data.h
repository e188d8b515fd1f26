#pragma once
// Believable backend data generated from small tables with a fixed seed: the same seed and reference
// time give the same data, byte for byte. Ids cross-reference: indicators name their campaign and
// techniques, campaigns their actors, alerts their indicator, the graph links actors, campaigns and
// indicators, playbook executions their playbook.
#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kav::devbackend {

class SampleData {
public:
    static constexpr quint32 DefaultSeed = 20260101;
    static constexpr int IndicatorCount = 320;

    explicit SampleData(const QDateTime &reference, quint32 seed = DefaultSeed);

    QJsonArray indicators;      // catalogue indicators ("ioc-1" …)
    QJsonArray campaigns;       // "camp-1" …
    QJsonArray actors;          // "actor-1" …
    QJsonArray tactics;         // MITRE tactics
    QJsonArray techniques;      // MITRE techniques, each under one tactic
    QJsonArray alerts;          // device alerts, newest first ("al-1" …)
    QJsonArray forensicReports; // full-analysis reports ("fr-1" …)
    QJsonArray siemConnections;
    QJsonArray webhooks;
    QJsonArray playbooks;
    QJsonArray playbookExecutions;
    QJsonArray graphNodes;
    QJsonArray graphRelations;
    QJsonArray correlations;

    QJsonObject dashboardSummary() const;
    QJsonObject protectionStatus() const;
    QJsonObject stats() const;
    QJsonObject iocStats() const;
    // One page of the indicators, filtered by the wire type and severity when given.
    QJsonObject indicatorPage(int page, int limit, const QString &type, const QString &severity) const;
    // The intelligence feed's form (domains, ips, file_hashes, …) of every `step`-th indicator from
    // `offset` on.
    QJsonObject intelligenceFeed(int offset, int step) const;
    // The public feeds: the recent-URLs JSON and the plain list of phishing URLs.
    QByteArray urlhausRecent() const;
    QByteArray openPhishFeed() const;
    // The n-th event pushed on the realtime stream (n = 0, 1, …), stamped `at`.
    QJsonObject threatEvent(int n, const QDateTime &at) const;

    std::optional<QJsonObject> indicatorByValue(const QString &value) const;
    bool markAlertRead(const QString &id);

    QDateTime reference() const { return m_reference; }

private:
    QString iso(qint64 secondsAgo) const;
    QDateTime m_reference;
};

// Plain rules that stand in for the backend's analysis.
namespace rules {
// A URL or host name whose host contains one of the bad words ("phish", "malware", "scam", "evil",
// "fraud") or is a known malicious indicator; the category is the first word found.
std::optional<QString> badHostCategory(const QString &urlOrHost, const SampleData &data);
// A message mentioning a gift card, a wire transfer, crypto payments or an urgent account lock.
std::optional<QString> scamCategory(const QString &text);
QString hostOf(const QString &urlOrHost);
} // namespace rules

} // namespace kav::devbackend
