#pragma once
// The state behind the Webhooks screen, held by the screen while it is shown: the outgoing webhooks
// with their delivery counts and health; adding one (an https URL only), a test delivery, the
// enable switch (put back when refused) and deletion. Failures and results come as notices; no
// notice or log line holds more of a delivery URL than its scheme and host.
#include "models/api/secops_models.h"
#include "providers/enterprise_loads.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class WebhooksProvider : public QObject {
    Q_OBJECT
public:
    explicit WebhooksProvider(QObject *parent = nullptr);

    // Does nothing while a load runs. Every failure (a 404 included) becomes error(); the list
    // keeps what it held.
    QCoro::Task<> load();
    // Sends nothing for an empty name or a URL that is not https with a host (a notice says so);
    // reloads after a success.
    QCoro::Task<> create(QString name, QString url);
    QCoro::Task<> test(QString id);
    // Reloads after a success.
    QCoro::Task<> remove(QString id);
    QCoro::Task<> setEnabled(QString id, bool enabled);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<Webhook> &webhooks() const { return m_webhooks; }
    int activeCount() const;
    qint64 totalSent() const;

Q_SIGNALS:
    void changed();
    void notice(const QString &text, enterprise::NoticeTone tone);

private:
    std::optional<Webhook> find(const QString &id) const;

    bool m_loading = false;
    std::optional<QString> m_error;
    QList<Webhook> m_webhooks;
};

} // namespace kav::app
