#pragma once
// The SMS protection page: Inbox (what the platform delivered, with filters and search; on this
// desktop build an explanation that there is no inbox), Check (paste a message for the backend's
// verdict) and Stats (figures, the protection status and the latest threats). Reads and drives the
// application's SmsProvider.
#include "models/api/message_models.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kav::app {

class SmsInputWidget;
class SmsProvider;
struct SmsMessage;

class SmsProtectionScreen : public QWidget {
    Q_OBJECT
public:
    explicit SmsProtectionScreen(SmsProvider &provider, QWidget *parent = nullptr);
    ~SmsProtectionScreen() override;

    // The page the drawer and the Security Center open, over the registry's SmsProvider.
    static QWidget *createPage();

    GlassTabPage *page() const { return m_page; }
    SmsInputWidget *input() const { return m_input; }
    SmsProvider &provider() const { return m_provider; }

    QCoro::Task<> analyzeManual(QString content, std::optional<QString> sender);
    void openDetail(const SmsMessage &message);
    void showBlockedSenders();

private:
    void rebuild();
    QWidget *buildInbox();
    QWidget *buildCheckResult();
    QWidget *buildStats();
    QWidget *buildActionsRow();

    SmsProvider &m_provider;
    QPointer<GlassTabPage> m_page;
    SmsInputWidget *m_input = nullptr;
    QWidget *m_inboxBox = nullptr;
    QWidget *m_resultBox = nullptr;
    QWidget *m_statsBox = nullptr;
    QWidget *m_actionsBox = nullptr;
    QString m_search;
    std::optional<SmsAnalysisResult> m_manualResult;
    bool m_isManualAnalyzing = false;
};

} // namespace kav::app
