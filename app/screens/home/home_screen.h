#pragma once
// The home shell: the application's main screen once the first-run flow is done.
//
// It holds the bottom tab bar (tabs by app mode, see home_tabs.h), the floating header (menu button,
// "Kavandor" title pill with the coverage shield and the about action), the feature drawer, the
// dispatch of guard-tile and score-factor taps, the first automatic device check, the permission
// refresh when the application comes back to the foreground, the system-access probe and sign-in from
// magic links. In pro mode the Intel tab replaces the whole page, header and tab bar included.
//
// Start-up: right away the probe, the permission re-check and the coverage estimate run one after the
// other (then the automatic check scheduler); after the first frame the guard probes refresh and the
// magic-link handler starts. The first automatic check waits for both: it decides only once the
// coverage is known, so it never sees the initial 0.
#include "models/settings/app_mode.h"
#include "screens/home/home_hooks.h"
#include "services/security/threat_detection.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kav::app {

class DeepLinkSource;
class FeatureDrawer;
class GuardStatusController;
class LastScanVerdictController;
class ProtectionStreakController;
class GlassBottomNavBar;
class HeaderScrim;
class HomeHeader;
class MagicLinkDeepLinkHandler;
class ProviderRegistry;
class SettingsProvider;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    // Coverage at or above which the shield is green, and amber.
    static constexpr double kGoodCoverage = 80;
    static constexpr double kFairCoverage = 50;

    HomeScreen(ProviderRegistry &registry, QWidget *parent = nullptr);
    HomeScreen(ProviderRegistry &registry, HomeHooks hooks, QWidget *parent = nullptr);
    ~HomeScreen() override;

    ProviderRegistry &registry() const { return m_registry; }
    SettingsProvider &settings() const { return *m_settings; }

    // --- tabs
    // The selected tab id (kept across mode switches).
    int currentTab() const { return m_currentTab; }
    // The tab shown: the selected one when the mode offers it, else Home.
    int shownTab() const;
    QList<int> tabIds() const;
    void selectTab(int tabId);
    // Whether the Intel tab fills the page (no header, no tab bar).
    bool isIntelFullPage() const;
    // The widget of the shown tab (the whole page for Intel).
    QWidget *tabContent() const { return m_content; }

    GlassBottomNavBar *navBar() const { return m_navBar; }
    HomeHeader *header() const { return m_header; }
    HeaderScrim *headerScrim() const { return m_scrim; }
    FeatureDrawer *drawer() const { return m_drawer; }
    MagicLinkDeepLinkHandler *magicLinkHandler() const { return m_magicLink; }
    // The probes of the Guard home panel's tiles (created on first use).
    GuardStatusController &guards();
    // The application's last-scan verdict and checkup streak (from the registry), which the Guard
    // home panel shows and the device check records.
    LastScanVerdictController &lastScanVerdict();
    ProtectionStreakController &protectionStreak();

    // --- state read by the features
    bool hasRoot() const { return m_hasRoot; }
    QString accessMethod() const { return m_accessMethod; }
    // 0 until first computed, then 64 .. 100 (over what exists on this system).
    double detectionCapability() const { return m_detectionCapability; }
    // The permissions the device check needs that exist here and are not granted (none: it may run).
    QStringList missingScanPermissions() const { return m_missingForScan; }
    QColor coverageShieldColor() const;
    // The findings of the last device check started here (replaced by each completed check).
    const QList<ThreatDetection> &threats() const { return m_threats; }
    void setThreats(QList<ThreatDetection> threats);
    // The probe, the permission re-check and the coverage estimate of the start have finished.
    bool startupChecksDone() const { return m_startupChecksDone; }

    // --- operations used by the features and the header
    void openDrawer();
    void showAboutSheet();
    // Runs the device check (nothing when this build has none).
    void startScan();
    void onGuardTap(const QString &guardId);
    void onFactorTap(const QString &factorKey);
    QCoro::Task<> signInWithMagicCode(QString code);
    QCoro::Task<> navigateToPermissionSetup();
    QCoro::Task<> requestAlerts();
    QCoro::Task<> checkSystemAccess();
    QCoro::Task<> calculateDetectionCapability();
    // After a return to the foreground: permissions re-checked, coverage recomputed, guards refreshed.
    QCoro::Task<> refreshPermissions();

Q_SIGNALS:
    void shownTabChanged(int tabId);
    void systemAccessChecked();
    void detectionCapabilityChanged(double capability);
    void startupChecksFinished();
    void permissionsRefreshed();
    void threatsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onSettingsChanged();
    void afterFirstFrame();
    void maybeRunFirstCheck();
    QCoro::Task<> initializeApp();
    QCoro::Task<> checkAllPermissions();
    QCoro::Task<> openSheet(QWidget *content, qreal heightFactor);
    void refreshGuards();
    void openGuardSheet(const QString &guardId);
    // Shows a guard's sheet and checks the guards again once it is closed.
    static QCoro::Task<> showGuardSheet(QPointer<HomeScreen> self, QWidget *screen);
    void rebuild();
    QWidget *makeTabContent(int tabId);
    QWidget *emptyTab(int tabId);
    void layoutShell();
    void refreshBackdrop();

    ProviderRegistry &m_registry;
    HomeHooks m_hooks;
    SettingsProvider *m_settings;

    int m_currentTab = 0;
    bool m_hasRoot = false;
    QString m_accessMethod = QStringLiteral("Standard");
    bool m_systemAccessExists = false;
    double m_detectionCapability = 0;
    QStringList m_missingForScan;
    QList<ThreatDetection> m_threats;

    bool m_firstFrameDone = false;
    bool m_startupChecksDone = false;
    bool m_firstCheckConsidered = false;

    // What the page shows now; rebuilt when either changes.
    bool m_built = false;
    AppMode m_builtMode = AppMode::guard;
    int m_builtTab = -1;
    bool m_isDark = true;

    QWidget *m_shellColumn = nullptr; // header, content and tab bar, at most kMaxWidth wide
    QWidget *m_content = nullptr;
    HomeHeader *m_header = nullptr;
    HeaderScrim *m_scrim = nullptr; // between the content and the header
    GlassBottomNavBar *m_navBar = nullptr;
    FeatureDrawer *m_drawer = nullptr;
    DeepLinkSource *m_deepLinks = nullptr;
    MagicLinkDeepLinkHandler *m_magicLink = nullptr;
    GuardStatusController *m_guards = nullptr;
};

} // namespace kav::app
