#pragma once
// The organisation's conditional-access policies, sorted by priority, for the Conditional Access
// screen. Lives in the root's registry, so its list survives from one visit of the screen to the
// next; every load clears the error at its start and keeps the previous list until it ends.
#include "models/api/conditional_access_models.h"
#include "services/enterprise/policy_management_service.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class EnterprisePolicyProvider : public QObject {
    Q_OBJECT
public:
    explicit EnterprisePolicyProvider(QObject *parent = nullptr);

    // Never fails. A 404 is an empty policy set; any other failure becomes error() and the previous
    // policies stay. Loads may overlap: the one that ends last decides.
    QCoro::Task<> loadPolicies();

    const QList<ConditionalAccessPolicy> &policies() const { return m_policies; }
    QList<ConditionalAccessPolicy> enabledPolicies() const;
    QList<ConditionalAccessPolicy> disabledPolicies() const;
    bool isLoading() const { return m_loading > 0; }
    bool hasLoaded() const { return m_hasLoaded; }
    const std::optional<QString> &error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    PolicyManagementService m_service;
    QList<ConditionalAccessPolicy> m_policies;
    int m_loading = 0;
    bool m_hasLoaded = false;
    std::optional<QString> m_error;
};

} // namespace kav::app
