#pragma once
// The Home tab of pro mode: one scrolling page of cards over backend data: the security score with
// its verdict, quick actions, the threat-intelligence summary with a severity bar, switches for four
// protections, the latest alerts and the feature shortcuts.
//
// The screen owns a DashboardProvider of its own (not the application-wide one): it starts it when it
// is created and deletes it with itself. The protection switches read and write the application-wide
// SettingsProvider, so a change made anywhere shows here at once.
//
// Refreshing: pulling the page down past its top (mouse wheel, drag) or pressing F5 / Ctrl+R runs a
// visible refresh, with a spinner near the top until it has finished.
#include "presentation/kit/feature_screen.h"
#include "screens/home/feature_drawer_entries.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QVBoxLayout;

namespace kav::app {

class BrandTextLabel;
class DashboardProvider;
class TextLabel;
class PullToRefresh;
class SegmentBar;
class SettingsProvider;
class SettingsSwitch;
class Pressable;

namespace security_center {
class ScoreCircle;
}

class SecurityCenterScreen : public FeatureScreen {
    Q_OBJECT
public:
    // The pages the screen opens. One that this build does not have stays empty, and its control then
    // opens nothing.
    struct Destinations {
        ScreenFactory settings;         // the alert strip
        ScreenFactory qrScanner;        // "Scan QR"
        ScreenFactory smsProtection;    // "Check SMS"
        ScreenFactory urlProtection;    // "Check URL"
        ScreenFactory appSecurity;      // "Scan Apps"
        ScreenFactory intelligenceCore; // "View All" and "Threat Feed"
        ScreenFactory threatHunting;    // "Spyware Check"
        ScreenFactory darkWeb;          // "Dark Web Monitor"
        ScreenFactory digitalFootprint; // "Digital Footprint"
    };

    explicit SecurityCenterScreen(SettingsProvider &settings, Destinations destinations = {},
                                  QWidget *parent = nullptr);
    ~SecurityCenterScreen() override;

    DashboardProvider &provider() const { return *m_provider; }
    bool isInitialized() const { return m_initialized; }

    // -1 without a summary or when its protection section is missing; else the score rounded to a
    // whole number, halves away from zero.
    int securityScore() const;
    // The visible refresh of pull-to-refresh; completes when the refresh has finished (at once when one
    // is already running).
    QCoro::Task<> refreshNow();
    bool isPullRefreshing() const;

    // What is shown now (tests).
    QString scoreText() const;
    QString statusText() const;
    bool alertStripShown() const;

    // The age of an alert: "Just now", "5m ago", "3h ago" (up to 23 hours), "2d ago".
    static QString alertAge(const QDateTime &createdAt, const QDateTime &now);
    // The icon of an alert's category ("shield" for one not listed).
    static QString categoryIcon(const QString &category);

protected:
    void render() override;

private:
    QCoro::Task<> initProvider();
    void navigateTo(const ScreenFactory &factory);
    void renderProtections();
    void renderAlerts();

    QWidget *buildScoreCard();
    QWidget *buildQuickActions();
    QWidget *buildIntelCard();
    QWidget *buildProtectionsCard();
    QWidget *buildActivityCard();
    QWidget *buildFeatureGrid();

    QPointer<SettingsProvider> m_settings;
    Destinations m_destinations;
    DashboardProvider *m_provider;
    bool m_initialized = false;
    PullToRefresh *m_pullRefresh = nullptr;

    security_center::ScoreCircle *m_circle = nullptr;
    BrandTextLabel *m_status = nullptr;
    BrandTextLabel *m_blockedToday = nullptr;
    BrandTextLabel *m_pastWeek = nullptr;
    Pressable *m_alertStrip = nullptr;
    QWidget *m_alertStripBox = nullptr; // the strip with its space above
    BrandTextLabel *m_knownThreats = nullptr;
    BrandTextLabel *m_last24h = nullptr;
    BrandTextLabel *m_last7d = nullptr;
    SegmentBar *m_severityBar = nullptr;
    QWidget *m_severityLabels = nullptr;
    QList<BrandTextLabel *> m_severityCounts;
    QList<SettingsSwitch *> m_switches;
    QList<std::function<void()>> m_protectionRestyle;
    QVBoxLayout *m_alertsLayout = nullptr;
};

} // namespace kav::app
