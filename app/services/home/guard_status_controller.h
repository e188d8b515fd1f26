#pragma once
// The guards of the home panel: one probe per protection answers with the guard's current status;
// the controller runs them all at once and keeps the answers in display order.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace kav::app {

enum class GuardState {
    active,       // the protection works ("On")
    actionNeeded, // it can work here but needs the person to do something ("+ Set up")
    unavailable,  // it cannot work on this device; left out of the grid and of the counts
};

QString guardStateName(GuardState state);

struct GuardStatus {
    QString id; // what the home shell dispatches taps on and the grid picks the icon by
    QString title;
    GuardState state = GuardState::actionNeeded;
    QString detail; // one line under the title

    // The answer in place of a probe that failed: id "unknown", "Protection check", action needed,
    // "Couldn't verify — tap to check".
    static GuardStatus couldNotVerify();

    bool operator==(const GuardStatus &) const = default;
};

// A short asynchronous check answering with one guard's status.
using GuardProbe = std::function<QCoro::Task<GuardStatus>()>;

class GuardStatusController : public QObject {
    Q_OBJECT
public:
    // The probes' order is the display order.
    explicit GuardStatusController(QList<GuardProbe> probes, QObject *parent = nullptr);

    const QList<GuardProbe> &probes() const { return m_probes; }
    // One answer per probe in probe order; empty until the first refresh completes.
    const QList<GuardStatus> &statuses() const { return m_statuses; }
    int activeCount() const;    // statuses that are active
    int availableCount() const; // statuses that are not unavailable

    // Notifies (a check has started), runs every probe at once, replaces the statuses with the answers
    // in probe order and notifies again. A probe that throws answers GuardStatus::couldNotVerify() in
    // its own place; the others' answers stand, and the refresh itself never fails. Overlapping
    // refreshes are allowed: the one completing last wins.
    QCoro::Task<> refresh();

Q_SIGNALS:
    void changed();

private:
    QList<GuardProbe> m_probes;
    QList<GuardStatus> m_statuses;
};

} // namespace kav::app
