#pragma once
// The analytics page: the period's threat landscape (Overview), the device-wide indicator counts by
// type and severity (Threats) and the protection state (Protection). The Overview reads the four
// analytics answers this page's own holder loads for the chosen period; all three tabs read the
// application's DashboardProvider, which the page asks to refresh when it holds nothing yet. Until
// that holder has anything or its refresh has ended, the page shows a spinner.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class AnalyticsProvider;
class DashboardProvider;

class AnalyticsDashboardScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit AnalyticsDashboardScreen(DashboardProvider &dashboard, QWidget *parent = nullptr);

    // A page that finds the application's DashboardProvider once the navigator has taken it in.
    static QWidget *createPage();

    AnalyticsProvider &provider() const { return *m_analytics; }
    // The period menu and the report dialog of the header.
    void showTimeRanges();
    void showReportDialog();

protected:
    void render() override;

private:
    void start();
    void renderOverview(Column &column);
    void renderThreats(Column &column);
    void renderProtection(Column &column);

    DashboardProvider &m_dashboard;
    AnalyticsProvider *m_analytics;
};

} // namespace kav::app
