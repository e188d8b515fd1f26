#pragma once
// The Webhooks page: the outgoing webhooks with their delivery health; add one (an https address),
// send a test delivery, switch one on or off, delete one after a confirmation. A card and its sheet
// show a delivery URL by scheme and host only. Its state lives in a WebhooksProvider of its own,
// dropped when the page closes.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class Form;
class WebhooksProvider;
struct Webhook;

class WebhooksScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit WebhooksScreen(QWidget *parent = nullptr);

    WebhooksProvider &provider() { return *m_provider; }
    void showWebhook(const Webhook &webhook);
    void showAddDialog();
    void confirmDelete(const QString &webhookId);

protected:
    void render() override;

private:
    QWidget *webhookCard(const Webhook &webhook);
    void reload();

    WebhooksProvider *m_provider;
};

} // namespace kav::app
