#pragma once
// The SMS protection page: Inbox (what the platform delivered, with filters and search; on this
// desktop build an explanation that there is no inbox), Check (paste a message for the backend's
// verdict) and Stats (figures, the protection status and the latest threats). Reads and drives the
// application's SmsProvider.
#include "models/api/message_models.h"
#include "presentation/kit/feature_screen.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

class SmsInputWidget;
class SmsProvider;
struct SmsMessage;

class SmsProtectionScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit SmsProtectionScreen(SmsProvider &provider, QWidget *parent = nullptr);
    ~SmsProtectionScreen() override;

    // The page the drawer and the Security Center open, over the registry's SmsProvider.
    static QWidget *createPage();

    GlassTabPage *page() const { return tabPage(); }
    SmsInputWidget *input() const { return m_input; }
    SmsProvider &provider() const { return m_provider; }

    QCoro::Task<> analyzeManual(QString content, std::optional<QString> sender);
    void openDetail(const SmsMessage &message);
    void showBlockedSenders();

protected:
    void render() override;

private:
    void renderInbox(Column &column);
    void renderStats(Column &column);
    QWidget *buildCheckResult();
    QWidget *buildActionsRow();
    QWidget *recentThreats();

    SmsProvider &m_provider;
    SmsInputWidget *m_input = nullptr;
    QWidget *m_resultBox = nullptr;
    QWidget *m_actionsBox = nullptr;
    std::optional<SmsAnalysisResult> m_manualResult;
    bool m_isManualAnalyzing = false;
};

} // namespace kav::app
