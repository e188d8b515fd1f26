#include "services/home/privacy_score_engine.h"

#include "services/home/guard_status_controller.h"
#include "services/home/last_scan_verdict_controller.h"

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

QString plural(int n, const QString &word)
{
    return n == 1 ? word : word + u's';
}

} // namespace

PrivacySignals PrivacySignals::gather(const LastScanVerdictController &verdict,
                                      const GuardStatusController &guards, const QDateTime &now)
{
    PrivacySignals input;
    input.verdictScore = verdict.score();
    if (verdict.scannedAt())
        input.daysSinceCheck = int(verdict.scannedAt()->msecsTo(now) / 86400000);
    input.threatCount = verdict.threatCount();
    input.activeGuards = guards.activeCount();
    input.availableGuards = guards.availableCount();
    const QList<GuardStatus> &statuses = guards.statuses();
    input.alertsOn = std::any_of(statuses.cbegin(), statuses.cend(), [](const GuardStatus &s) {
        return s.id == u"alerts" && s.state == GuardState::active;
    });
    return input;
}

PrivacyScore PrivacyScoreEngine::compute(const PrivacySignals &input)
{
    QList<ScoreFactor> factors;
    int score = 0;

    // How recent the last check is.
    if (!input.daysSinceCheck) {
        factors.append({QStringLiteral("run_check"), QStringLiteral("Run your first privacy check"), 200});
        score = 200;
    } else if (*input.daysSinceCheck <= 7) {
        score = 400;
    } else if (*input.daysSinceCheck <= 30) {
        factors.append({QStringLiteral("run_check"), QStringLiteral("Run a fresh privacy check"), 100});
        score = 300;
    } else {
        factors.append({QStringLiteral("run_check"), QStringLiteral("Run a fresh privacy check"), 200});
        score = 200;
    }

    // What that check found.
    if (input.daysSinceCheck) {
        if (input.threatCount <= 0) {
            score += input.verdictScore >= 50 ? 150 : 75;
        } else {
            factors.append({QStringLiteral("resolve_threats"),
                            QStringLiteral("Resolve %1 ").arg(input.threatCount) +
                                plural(input.threatCount, QStringLiteral("found threat")),
                            150});
        }
    }

    // The share of the guards this device can run that are on.
    if (input.availableGuards > 0) {
        const int earned =
            int(std::floor(double(input.activeGuards) * 250.0 / double(input.availableGuards)));
        score += earned;
        const int missing = input.availableGuards - input.activeGuards;
        if (missing > 0)
            factors.append({QStringLiteral("enable_guards"),
                            QStringLiteral("Turn on %1 more ").arg(missing) +
                                plural(missing, QStringLiteral("protection")),
                            250 - earned});
    }

    factors.append(
        {QStringLiteral("check_breaches"), QStringLiteral("Check your email against known breaches"), 100});

    if (input.alertsOn)
        score += 50;
    else
        factors.append({QStringLiteral("enable_alerts"),
                        QStringLiteral("Turn on alerts so threats reach you instantly"), 50});

    std::stable_sort(factors.begin(), factors.end(),
                     [](const ScoreFactor &a, const ScoreFactor &b) { return a.points > b.points; });
    score = std::clamp(score, 0, 1000);
    return {score, gradeFor(score), factors};
}

QString PrivacyScoreEngine::gradeFor(int score)
{
    if (score >= 850)
        return QStringLiteral("Excellent");
    if (score >= 700)
        return QStringLiteral("Good");
    if (score >= 450)
        return QStringLiteral("Fair");
    return QStringLiteral("Needs work");
}

} // namespace kav::app
