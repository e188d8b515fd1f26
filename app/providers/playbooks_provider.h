#pragma once
// The state behind the Playbooks screen, held by the screen while it is shown: the response
// playbooks and their runs, the enable switch (changed at once, put back when the backend refuses)
// and manual runs, each shown as a running entry until its answer replaces it.
#include "models/api/secops_models.h"
#include "providers/enterprise_loads.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class PlaybooksProvider : public QObject {
    Q_OBJECT
public:
    explicit PlaybooksProvider(QObject *parent = nullptr);

    // The playbooks, then the runs, one after the other; does nothing while a load runs. A failure
    // becomes error() and both lists keep what they held.
    QCoro::Task<> load();
    // Switches the playbook `id` at once; a refused change is put back with a notice.
    QCoro::Task<> setEnabled(QString id, bool enabled);
    // Starts a run of the playbook `id`: a running entry first in the runs, replaced by the answer's
    // outcome (or a failed run).
    QCoro::Task<> execute(QString id);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<Playbook> &playbooks() const { return m_playbooks; }
    const QList<PlaybookExecution> &executions() const { return m_executions; }
    int activeCount() const;
    std::optional<Playbook> playbook(const QString &id) const;

Q_SIGNALS:
    void changed();
    void notice(const QString &text, enterprise::NoticeTone tone);

private:
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<Playbook> m_playbooks;
    QList<PlaybookExecution> m_executions;
    // The local key of each entry of m_executions (0 for the backend's), so that a run's outcome
    // lands on its own entry even when two runs start in the same millisecond.
    QList<quint64> m_runKeys;
    quint64 m_nextRunKey = 1;
};

} // namespace kav::app
