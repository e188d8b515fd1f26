#pragma once
// The state behind the enterprise overview screen: the organisation's counters and the number of
// security policies (and of those switched on), read together on every load. A backend without the
// enterprise feature (HTTP 404 on either request) is no error: every counter is then empty. Any other
// failure is the load's error; the earlier figures stay but are not shown.
//
// The screen owns its instance; results that arrive after it is gone are dropped.
#include "models/api/enterprise_stats.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

class EnterpriseOverviewProvider : public QObject {
    Q_OBJECT
public:
    explicit EnterpriseOverviewProvider(QObject *parent = nullptr);

    // Returns at once while a load runs.
    QCoro::Task<> load();

    // True from construction until the first load ends, and during every later one.
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    const EnterpriseStats &stats() const { return m_stats; }
    std::optional<qint64> policyCount() const { return m_policies; }
    // Policies whose "enabled" is the JSON boolean true.
    std::optional<qint64> enabledPolicyCount() const { return m_enabled; }

Q_SIGNALS:
    void changed();

private:
    bool m_loading = true;
    bool m_running = false;
    std::optional<QString> m_error;
    EnterpriseStats m_stats;
    std::optional<qint64> m_policies;
    std::optional<qint64> m_enabled;
};

} // namespace kav::app
