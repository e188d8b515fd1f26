#pragma once
// Remembers the outcome of the last completed device scan across restarts: a 0-100 protection score,
// when the scan completed, how many findings it had and the detection coverage it ran with.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kav::app {

class PreferenceStore;

class LastScanVerdictController : public QObject {
    Q_OBJECT
public:
    static inline const QString ScoreKey = QStringLiteral("verdict_score");
    static inline const QString ScannedAtKey = QStringLiteral("verdict_at_iso");
    static inline const QString ThreatCountKey = QStringLiteral("verdict_threat_count");
    static inline const QString CoverageKey = QStringLiteral("verdict_coverage_pct");

    explicit LastScanVerdictController(QObject *parent = nullptr);

    // -1 until a scan has been recorded.
    int score() const { return m_score; }
    // None until a scan has been recorded, or when the stored time cannot be read.
    const std::optional<QDateTime> &scannedAt() const { return m_scannedAt; }
    int threatCount() const { return m_threatCount; }
    int coveragePct() const { return m_coveragePct; }

    // Reads the stored verdict (missing values keep their initial values), then notifies.
    QCoro::Task<> load();
    // Keeps the verdict of a completed scan (coverage clamped to 0..100), stores it, then notifies.
    // ranShare is the share of the scan's stages that ran (see computeScore); the stored coverage is
    // the one given. A value that cannot be written fails the task before the notification.
    QCoro::Task<> recordScan(int coverage, QDateTime time, QList<QVariantMap> findings,
                             double ranShare = 1.0);

    // The protection score of a scan. Its basis is the coverage times the share of the stages that
    // ran (clamped to 0..1), rounded, so a stage that could not run earns nothing: 92 from a basis of
    // 75 or more, 74 from 50, else 55; minus 40 per "CRITICAL", 25 per "HIGH", 12 per "MEDIUM" and 5
    // per any other severity (compared upper-cased); at most 45 when a critical or high finding was
    // seen; clamped to 5..100.
    static int computeScore(int coverage, const QList<QVariantMap> &findings, double ranShare = 1.0);

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &store();

    PreferenceStore *m_store = nullptr;
    int m_score = -1;
    std::optional<QDateTime> m_scannedAt;
    int m_threatCount = 0;
    int m_coveragePct = 0;
};

} // namespace kav::app
