#pragma once
// The privacy score of the home panel: 0 to 1000 with a grade and the things to fix, each with the
// points that fixing it would add. Pure: the same signals always give the same score.
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kav::app {

class GuardStatusController;
class LastScanVerdictController;

struct PrivacySignals {
    int verdictScore = -1;             // last-scan score, -1 when no scan has been recorded
    std::optional<int> daysSinceCheck; // whole days since that scan; none without one
    int threatCount = 0;               // findings of that scan
    int activeGuards = 0;
    int availableGuards = 0;
    bool alertsOn = false; // the "alerts" guard is active

    // The signals as the home panel gathers them at `now`.
    static PrivacySignals gather(const LastScanVerdictController &verdict,
                                 const GuardStatusController &guards, const QDateTime &now);

    bool operator==(const PrivacySignals &) const = default;
};

struct ScoreFactor {
    QString key; // what the home shell does on a tap: "run_check", "resolve_threats", "enable_guards",
                 // "check_breaches", "enable_alerts"
    QString label;
    int points = 0; // what fixing it would add

    bool operator==(const ScoreFactor &) const = default;
};

struct PrivacyScore {
    int score = 0;              // 0..1000
    QString grade;              // "Excellent", "Good", "Fair", "Needs work"
    QList<ScoreFactor> factors; // highest points first; equal points keep their order

    bool operator==(const PrivacyScore &) const = default;
};

class PrivacyScoreEngine {
public:
    // Recency of the last scan (up to 400), its threats (up to 150), the share of available guards
    // that are on (up to 250) and alerts (50); the breach check is never earned (there is no breach
    // signal), so the best score is 850.
    static PrivacyScore compute(const PrivacySignals &input);
    // "Excellent" from 850, "Good" from 700, "Fair" from 450, else "Needs work".
    static QString gradeFor(int score);
};

} // namespace kav::app
