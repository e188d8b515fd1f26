#pragma once
// The digital footprint page: scan where a person's data is offered by data brokers and read the
// privacy score (Scan), browse the backend's broker catalogue by category (Brokers), and follow the
// removal (opt-out) requests filed in this run (Requests). It reads the application's
// DigitalFootprintProvider and reloads the catalogue on every opening; failures show as failures,
// never as an empty list.
#include "models/api/footprint_models.h"
#include "presentation/kit/feature_screen.h"

class QLineEdit;

namespace kav::app {

class DigitalFootprintProvider;
class TintButton;

class DigitalFootprintScreen : public FeatureScreen {
    Q_OBJECT
public:
    // The broker cards the Scan tab shows of the found brokers.
    static constexpr int FoundShown = 5;

    explicit DigitalFootprintScreen(DigitalFootprintProvider &provider, QWidget *parent = nullptr);
    ~DigitalFootprintScreen() override;

    // A page that finds the application's provider once the navigator has taken it in.
    static QWidget *createPage();

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QWidget *startScanButton() const;

    // Start Scan: asks for an e-mail address first, then scans without waiting.
    void startScan();
    // The details sheet of one broker.
    void showBroker(const DataBroker &broker);
    // The confirmation before asking every found broker for removal.
    void confirmRemoveAll();
    // Files one removal request, or all of `brokers`, then shows the Requests tab when `showRequests`.
    void requestRemoval(const DataBroker &broker, bool showRequests);
    void requestRemovalFromAll(const QList<DataBroker> &brokers);

protected:
    void render() override;

private:
    void renderScan();
    void renderBrokers(Column &column);
    void renderRequests(Column &column);
    QWidget *scoreCard(const FootprintScanResult &result);
    QWidget *brokerCard(const DataBroker &broker);
    QWidget *requestCard(const RemovalRequest &request);
    void showRequestsTab();

    DigitalFootprintProvider &m_provider;
    QWidget *m_resultBox = nullptr;
    QWidget *m_progressBox = nullptr;
    QWidget *m_foundBox = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    TintButton *m_scanButton = nullptr;
};

} // namespace kav::app
