#pragma once
// The Compliance Reporting page: the frameworks the backend knows (with a report request for the
// three it can assess), the reports it generated and its control catalogue, filtered by framework.
// Its state lives in a ComplianceProvider of its own, dropped when the page closes.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class ComplianceProvider;
struct ComplianceControl;
struct ComplianceReport;

class ComplianceReportingScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit ComplianceReportingScreen(QWidget *parent = nullptr);

    ComplianceProvider &provider() { return *m_provider; }
    void showReport(const ComplianceReport &report);
    void showControl(const ComplianceControl &control);
    void showGenerateDialog();

protected:
    void render() override;

private:
    void renderFrameworks(Column &column);
    void renderReports(Column &column);
    void renderControls(Column &column);
    bool renderState(Column &column);
    void generate(const QString &framework);
    void reload();

    ComplianceProvider *m_provider;
};

} // namespace kav::app
