#pragma once
// The executive protection page: the protection status, the impersonation alerts and the protected
// people (VIPs); add and remove VIPs and paste a message to check it for impersonation. Everything
// runs on the device through the application's ExecutiveProtectionProvider.
#include "presentation/kit/feature_screen.h"
#include "services/security/executive_protection_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;

namespace kav::app {

class ExecutiveProtectionProvider;

// The "Add VIP Profile" form; "Add VIP" is enabled while the name and the address are filled in.
class AddVipForm : public QWidget {
    Q_OBJECT
public:
    explicit AddVipForm(std::function<void(const ExecutiveProfile &)> onAdd, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *titleField() const { return m_title; }
    QAbstractButton *highValueSwitch() const { return m_highValue; }
    QAbstractButton *addButton() const { return m_add; }

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_title = nullptr;
    QAbstractButton *m_highValue = nullptr;
    QAbstractButton *m_add = nullptr;
};

// The "Analyze Message" form; pressing "Analyze" with an empty sender name or address does nothing.
class AnalyzeMessageForm : public QWidget {
    Q_OBJECT
public:
    // The result sheet opens over `resultContext` (the page below the form's sheet).
    AnalyzeMessageForm(ExecutiveProtectionProvider &provider, QWidget *resultContext,
                       QWidget *parent = nullptr);
    QLineEdit *senderNameField() const { return m_senderName; }
    QLineEdit *senderEmailField() const { return m_senderEmail; }
    QLineEdit *subjectField() const { return m_subject; }
    QPlainTextEdit *bodyField() const { return m_body; }
    QAbstractButton *analyzeButton() const { return m_analyze; }

    QCoro::Task<> analyze();

private:
    ExecutiveProtectionProvider &m_provider;
    QPointer<QWidget> m_resultContext;
    QLineEdit *m_senderName = nullptr;
    QLineEdit *m_senderEmail = nullptr;
    QLineEdit *m_subject = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QAbstractButton *m_analyze = nullptr;
};

class ExecutiveProtectionScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit ExecutiveProtectionScreen(ExecutiveProtectionProvider &provider, QWidget *parent = nullptr);
    ~ExecutiveProtectionScreen() override;

    static QWidget *createPage();

    void openAddVip();
    void openAnalyze();
    QCoro::Task<> confirmRemove(ExecutiveProfile vip);
    // The result sheet of one analysis.
    static void showResult(const QWidget *context, const ImpersonationResult &result);

protected:
    void render() override;

private:
    void renderDashboard(Column &column);
    void renderAlerts(Column &column);
    void renderVips(Column &column);
    QWidget *alertCard(const ImpersonationResult &alert);

    ExecutiveProtectionProvider &m_provider;
};

} // namespace kav::app
