#pragma once
// The state behind the Integrations screen, held by the screen while it is shown: the catalogue of
// outside-service integrations, and connecting or disconnecting one (changed only once the backend
// accepted it).
#include "models/api/secops_models.h"
#include "providers/enterprise_loads.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class IntegrationsProvider : public QObject {
    Q_OBJECT
public:
    explicit IntegrationsProvider(QObject *parent = nullptr);

    // Does nothing while a load runs. A 404 is an empty catalogue; another failure becomes error()
    // ("Failed to load integrations: ...") and the list keeps what it held.
    QCoro::Task<> load();
    QCoro::Task<> setConnected(QString id, bool connected);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<Integration> &integrations() const { return m_integrations; }
    int connectedCount() const;

Q_SIGNALS:
    void changed();
    void notice(const QString &text, enterprise::NoticeTone tone);

private:
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<Integration> m_integrations;
};

} // namespace kav::app
