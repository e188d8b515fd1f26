#include "services/home/last_scan_verdict_controller.h"

#include "core/preference_store.h"
#include "services/habit/stored_values.h"

#include <algorithm>
#include <cmath>

namespace kav::app {

LastScanVerdictController::LastScanVerdictController(QObject *parent) : QObject(parent) {}

PreferenceStore &LastScanVerdictController::store()
{
    if (!m_store)
        m_store = &PreferenceStore::instance();
    return *m_store;
}

QCoro::Task<> LastScanVerdictController::load()
{
    const PreferenceStore &prefs = store();
    m_score = int(stored::intOr(prefs, ScoreKey, -1));
    m_scannedAt = stored::dateTime(prefs, ScannedAtKey);
    m_threatCount = int(stored::intOr(prefs, ThreatCountKey, 0));
    m_coveragePct = int(stored::intOr(prefs, CoverageKey, 0));
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> LastScanVerdictController::recordScan(int coverage, QDateTime time, QList<QVariantMap> findings,
                                                    double ranShare)
{
    m_coveragePct = std::clamp(coverage, 0, 100);
    m_threatCount = int(findings.size());
    m_score = computeScore(m_coveragePct, findings, ranShare);
    m_scannedAt = time;

    PreferenceStore &prefs = store();
    stored::writeInt(prefs, ScoreKey, m_score);
    stored::writeDateTime(prefs, ScannedAtKey, time);
    stored::writeInt(prefs, ThreatCountKey, m_threatCount);
    stored::writeInt(prefs, CoverageKey, m_coveragePct);
    Q_EMIT changed();
    co_return;
}

int LastScanVerdictController::computeScore(int coverage, const QList<QVariantMap> &findings, double ranShare)
{
    const double share = std::isfinite(ranShare) ? std::clamp(ranShare, 0.0, 1.0) : 0.0;
    const long basis = std::lround(std::clamp(coverage, 0, 100) * share);
    int value = basis >= 75 ? 92 : basis >= 50 ? 74 : 55;
    bool severe = false;
    for (const QVariantMap &finding : findings) {
        const QString severity = finding.value(QStringLiteral("severity")).toString().toUpper();
        if (severity == u"CRITICAL") {
            value -= 40;
            severe = true;
        } else if (severity == u"HIGH") {
            value -= 25;
            severe = true;
        } else if (severity == u"MEDIUM") {
            value -= 12;
        } else {
            value -= 5;
        }
    }
    if (severe && value > 45)
        value = 45;
    return std::clamp(value, 5, 100);
}

} // namespace kav::app
