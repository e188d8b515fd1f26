#pragma once
// Runs the built-in threat hunts rule by rule. Each rule type has one engine that gathers its
// evidence from this computer (the installed-app inventory, the browser agent's links, the joined
// Wi-Fi network) and from the backend's indicator and link checks, and raises findings.
//
// Evidence that this computer cannot give is never read as a clean answer: the rule is recorded in
// the result's unavailableRules with a plain reason, so a hunt with no findings but such rules is
// inconclusive. A source that fails for another reason (an answer of the wrong shape, a broken
// inventory) fails the hunt: the run ends with status `failed` and what it had gathered.
//
// Progress reports and findings are published as signals while a hunt runs. Stored investigation
// cases are read from the preference store ("threat_hunting.cases") at every initialize and never
// written here.
#include "models/security/threat_hunt.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kav::app {

// executeHunt with an id that is not in the catalogue ("Hunt not found: <id>").
class HuntNotFoundError : public std::invalid_argument {
public:
    explicit HuntNotFoundError(const QString &huntId);
};

// executeHunt of a hunt that is running now ("Hunt already running: <id>").
class HuntAlreadyRunningError : public std::logic_error {
public:
    explicit HuntAlreadyRunningError(const QString &huntId);
};

class ThreatHuntingService : public QObject {
    Q_OBJECT
public:
    static inline const QString CasesKey = QStringLiteral("threat_hunting.cases");

    explicit ThreatHuntingService(QObject *parent = nullptr);

    // Loads the catalogue (replacing any earlier one) and the stored cases.
    QCoro::Task<> initialize();

    QList<ThreatHunt> getAvailableHunts() const { return m_hunts; }
    // Every case, newest first by createdAt.
    QList<InvestigationCase> getCases() const;
    // The latest result of `huntId`, completed or failed.
    std::optional<HuntResult> latestResult(const QString &huntId) const;

    // Runs one hunt. Throws HuntNotFoundError or HuntAlreadyRunningError (nothing is stored then);
    // every other failure comes back as a result with status `failed`.
    QCoro::Task<HuntResult> executeHunt(QString huntId);
    // Runs every hunt of priority critical or high, in catalogue order, one after another. An error
    // of one start ends the whole run with that error; the results before it stay stored.
    QCoro::Task<QList<HuntResult>> executeAllCriticalHunts();

    // Stops publishing; the service is not used afterwards.
    void dispose();

Q_SIGNALS:
    void huntProgress(const kav::app::HuntProgress &progress);
    void findingRaised(const kav::app::HuntFinding &finding);
    // Never emitted by this service: nothing here changes a case.
    void caseUpdated(const kav::app::InvestigationCase &item);

private:
    struct RunState {
        bool wifiEvaluated = false;
    };
    struct RuleOutcome {
        QList<HuntFinding> findings;
        int evaluated = 0;
        std::optional<QString> unavailableReason;
    };

    void loadPersistedCases();
    void publish(const HuntProgress &progress);
    QCoro::Task<RuleOutcome> executeRule(HuntRule rule, ThreatHunt hunt, RunState *run);
    QCoro::Task<RuleOutcome> checkHashes(HuntRule rule, ThreatHunt hunt);
    QCoro::Task<RuleOutcome> checkDomains(HuntRule rule, ThreatHunt hunt);
    QCoro::Task<RuleOutcome> checkPaths(HuntRule rule, ThreatHunt hunt);
    QCoro::Task<RuleOutcome> checkPermissions(HuntRule rule);
    QCoro::Task<RuleOutcome> checkBehaviors(HuntRule rule);
    QCoro::Task<RuleOutcome> checkNetwork(HuntRule rule, ThreatHunt hunt, RunState *run);

    QList<ThreatHunt> m_hunts;
    QList<HuntResult> m_results; // one per hunt, in the order hunts first finished
    QList<InvestigationCase> m_cases;
    QSet<QString> m_running;
    bool m_disposed = false;
};

} // namespace kav::app
