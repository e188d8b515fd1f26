#include "screens/home/home_screen.h"

#include "core/async.h"
#include "permissions/special_permissions_manager.h"
#include "platform/deep_link_source.h"
#include "platform/permissions.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/home/home_tabs.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/detection_capability.h"
#include "services/home/guard_probes.h"
#include "services/home/guard_status_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "services/tallix/magic_link_deep_link.h"
#include "widgets/home/feature_drawer.h"
#include "widgets/home/home_header.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace kav::app {

namespace {

constexpr qreal kAboutSheetHeight = 0.7;

// A guard's look-up whose answer is already known.
QCoro::Task<std::optional<int>> answered(std::optional<int> value)
{
    co_return value;
}

const char *const kAboutText =
    "Kavandor - Advanced Spyware Defense\n\n"
    "Finds and removes advanced spyware, including Pegasus, using whatever level of device access is "
    "available:\n\n"
    "\u2022 Full access if your device is rooted\n"
    "\u2022 Deeper system access where your device supports it\n"
    "\u2022 System-level scanning\n"
    "\u2022 Standard device checks\n\n"
    "\u2713 No extra apps required\n"
    "\u2713 All scanning happens on your device\n"
    "\u2713 No data sent to servers\n"
    "\u2713 Automatically uses the deepest access your device allows\n"
    "\u2713 Up-to-date threat information from the cloud\n"
    "\u2713 Uses extra permissions for stronger detection\n\n"
    "Your privacy and security are our priority.";

} // namespace

HomeScreen::HomeScreen(ProviderRegistry &registry, QWidget *parent)
    : HomeScreen(registry, HomeHooks::standard(registry), parent)
{
}

HomeScreen::HomeScreen(ProviderRegistry &registry, HomeHooks hooks, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_hooks(std::move(hooks)),
      m_settings(&registry.get<SettingsProvider>())
{
    setObjectName(QStringLiteral("homeScreen"));

    m_header =
        new HomeHeader({[this] { openDrawer(); },
                        [this] { startDetached(navigateToPermissionSetup(), "HomeScreen.permissionSetup"); },
                        [this] { showAboutSheet(); }, [this] { return coverageShieldColor(); }},
                       this);
    m_header->titlePill()->shadowCaster()->setHost(this);
    m_scrim = new HeaderScrim(this);
    m_scrim->setPageColor(argb(AppTheme::isDark(this) ? Palette::nearBlack : Palette::lightBackground2));
    m_navBar = new GlassBottomNavBar({}, 0, [this](int index) {
        const QList<int> ids = tabIds();
        if (index >= 0 && index < ids.size())
            selectTab(ids.at(index));
    });
    m_navBar->setParent(this);
    m_navBar->setObjectName(QStringLiteral("homeNavBar"));
    keepFocusClearOf(this, [this] { return QList<QWidget *>{m_header, m_navBar}; });
    m_drawer = new FeatureDrawer(this);
    m_drawer->setOnOpenScreen([this](QWidget *screen, const DrawerEntry &entry) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(screen, entry.title);
        else
            delete screen;
    });

    m_deepLinks = new DeepLinkSource(this);
    m_magicLink = new MagicLinkDeepLinkHandler(
        m_deepLinks, [this](QString code) { return signInWithMagicCode(std::move(code)); }, this);

    connect(m_settings, &SettingsProvider::changed, this, &HomeScreen::onSettingsChanged);
    followBrightness(this, [this] { refreshBackdrop(); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &HomeScreen::onApplicationStateChanged);

    refreshBackdrop();
    rebuild();

    QTimer::singleShot(0, this, &HomeScreen::afterFirstFrame);
    startDetached(initializeApp(), "HomeScreen.initializeApp");
}

HomeScreen::~HomeScreen()
{
    // The link subscription ends with the handler; the probes and checks still running find the
    // screen gone and stop.
    if (m_magicLink)
        m_magicLink->dispose();
}

// ---- tabs

int HomeScreen::shownTab() const
{
    return shownHomeTab(m_settings->appMode(), m_currentTab);
}

QList<int> HomeScreen::tabIds() const
{
    return homeTabIds(m_settings->appMode());
}

void HomeScreen::selectTab(int tabId)
{
    m_currentTab = tabId;
    rebuild();
}

bool HomeScreen::isIntelFullPage() const
{
    return shownTab() == HomeTabId::intel;
}

void HomeScreen::onSettingsChanged()
{
    rebuild();
}

void HomeScreen::rebuild()
{
    const AppMode mode = m_settings->appMode();
    const int shown = shownTab();
    const bool modeChanged = !m_built || mode != m_builtMode;
    const bool tabChanged = !m_built || shown != m_builtTab;
    const bool firstBuild = !m_built;
    m_built = true;
    m_builtMode = mode;
    m_builtTab = shown;

    const QList<int> ids = homeTabIds(mode);
    if (modeChanged) {
        QList<NavItem> items;
        for (int id : ids) {
            const HomeTabInfo info = homeTabInfo(id);
            items << NavItem{info.label, info.icon};
        }
        m_navBar->setItems(items);
        m_drawer->setEntries(visibleDrawerEntries(m_hooks.drawerEntries, mode == AppMode::pro));
    }
    m_navBar->setCurrentIndex(static_cast<int>(ids.indexOf(shown)));

    // Only the Home tab's content differs by mode: a mode switch renews it, while the other tabs keep
    // their page and its scroll position (the Settings tab, where the switch is made, among them).
    if (tabChanged || (modeChanged && shown == HomeTabId::home)) {
        // The old page may be the one whose tap led here (the Intel page's home button, the mode
        // switch of the Settings tab): it goes once that tap has been handled.
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = makeTabContent(shown);
        m_content->setParent(this);
        m_content->lower();
        setShown(m_content, true); // a shell still being built shows it with itself
    }
    const bool fullPage = shown == HomeTabId::intel;
    m_header->setVisible(!fullPage);
    m_scrim->setVisible(!fullPage);
    m_navBar->setVisible(!fullPage);
    if (fullPage)
        m_drawer->close();
    layoutShell();
    update();
    if (tabChanged && !firstBuild)
        Q_EMIT shownTabChanged(shown);
}

QWidget *HomeScreen::makeTabContent(int tabId)
{
    QWidget *content = nullptr;
    const bool pro = m_settings->appMode() == AppMode::pro;
    switch (tabId) {
    case HomeTabId::home: {
        const HomeHooks::TabFactory &factory = pro ? m_hooks.securityCenter : m_hooks.guardHomePanel;
        if (factory)
            content = factory(*this);
        break;
    }
    case HomeTabId::scan:
        if (m_hooks.desktopSecurity)
            content = m_hooks.desktopSecurity(*this);
        break;
    case HomeTabId::intel: {
        QPointer<HomeScreen> self(this);
        auto onHome = [self] {
            if (self)
                self->selectTab(HomeTabId::home);
        };
        if (m_hooks.intelligenceHome)
            content = m_hooks.intelligenceHome(onHome);
        if (!content) {
            // Until the intelligence screen is built: its frame alone, so the way home stays.
            GlassPage::Params params;
            params.onBack = onHome;
            params.backIcon = QStringLiteral("home");
            content = new GlassPage(QStringLiteral("Intelligence Core"), nullptr, params);
            content->setObjectName(QStringLiteral("emptyTab_intel"));
        }
        break;
    }
    case HomeTabId::settings:
        if (m_hooks.settingsTab)
            content = m_hooks.settingsTab(*this);
        break;
    case HomeTabId::protect:
        if (m_hooks.shields)
            content = m_hooks.shields(*this);
        break;
    default:
        break;
    }
    return content ? content : emptyTab(tabId);
}

QWidget *HomeScreen::emptyTab(int tabId)
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyTab_") + homeTabInfo(tabId).key);
    return empty;
}

void HomeScreen::layoutShell()
{
    const int w = std::min(width(), kMaxWidth);
    const int x = (width() - w) / 2;
    if (m_content) {
        if (isIntelFullPage())
            m_content->setGeometry(rect());
        else
            m_content->setGeometry(x, 0, w, height());
    }
    const int margin = Space::lg;
    m_header->setGeometry(x + margin, Space::md, std::max(0, w - 2 * margin), m_header->height());
    m_scrim->place(x, w, m_header);
    const int barHeight = m_navBar->sizeHint().height();
    m_navBar->setGeometry(x, height() - barHeight, w, barHeight);
    m_scrim->raise();
    m_header->raise();
    m_navBar->raise();
    m_drawer->setGeometry(rect());
    m_drawer->raise();
}

void HomeScreen::refreshBackdrop()
{
    m_isDark = AppTheme::isDark(this);
    setGlassBackdropSource(this, true, m_isDark);
    if (m_scrim)
        m_scrim->setPageColor(argb(m_isDark ? Palette::nearBlack : Palette::lightBackground2));
    update();
}

void HomeScreen::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), argb(m_isDark ? Palette::nearBlack : Palette::lightBackground2));
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutShell();
}

void HomeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshBackdrop();
}

// ---- header

QColor HomeScreen::coverageShieldColor() const
{
    if (m_detectionCapability >= kGoodCoverage)
        return AppColors::accentInk();
    if (m_detectionCapability >= kFairCoverage)
        return AppColors::amberInk();
    return AppColors::errorInk();
}

void HomeScreen::openDrawer()
{
    if (!isIntelFullPage())
        m_drawer->open();
}

void HomeScreen::showAboutSheet()
{
    auto *body = new BrandTextLabel(QString::fromUtf8(kAboutText),
                                    BrandText::body(TypeSize::body, AppTheme::onSurfaceMuted(this)));
    TextStyle style = body->textStyle();
    style.lineHeight = 1.5;
    body->setStyle(style);
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("aboutText"));
    SheetPanelArgs args;
    args.title = QStringLiteral("About Kavandor");
    args.leading = new ProductIcon(26);
    args.body = body;
    args.primaryLabel = QStringLiteral("Close");
    auto *panel = new SheetPanel(std::move(args));
    panel->setObjectName(QStringLiteral("aboutSheet"));
    startDetached(openSheet(panel, kAboutSheetHeight), "HomeScreen.showAboutSheet");
}

QCoro::Task<> HomeScreen::openSheet(QWidget *content, qreal heightFactor)
{
    auto shown = showAppSheet(this, content, heightFactor);
    co_await shown;
}

// ---- start-up

void HomeScreen::afterFirstFrame()
{
    m_firstFrameDone = true;
    refreshGuards();
    maybeRunFirstCheck();
    startDetached(m_magicLink->start(), "MagicLinkDeepLinkHandler.start");
}

QCoro::Task<> HomeScreen::initializeApp()
{
    QPointer<HomeScreen> self(this);
    co_await checkSystemAccess();
    if (!self)
        co_return;
    co_await checkAllPermissions();
    if (!self)
        co_return;
    co_await calculateDetectionCapability();
    if (!self)
        co_return;
    m_startupChecksDone = true;
    Q_EMIT startupChecksFinished();
    maybeRunFirstCheck();
    if (m_hooks.runAutoScanIfDue)
        startDetached(m_hooks.runAutoScanIfDue(), "AutoScanScheduler.runIfDue");
}

void HomeScreen::maybeRunFirstCheck()
{
    // Decided once, after the first frame and once the coverage is known.
    if (m_firstCheckConsidered || !m_firstFrameDone || !m_startupChecksDone)
        return;
    m_firstCheckConsidered = true;
    if (m_settings->appMode() == AppMode::pro || !m_settings->permissionsPrimed() ||
        m_settings->firstCheckDone())
        return;
    if (!m_hooks.runDeviceCheck) {
        // Left pending, so that the first check runs once the device check is part of the build.
        qDebug().noquote() << "[Kavandor] First check deferred: device check not available";
        return;
    }
    startDetached(m_settings->markFirstCheckDone(), "SettingsProvider.markFirstCheckDone");
    startScan();
}

QCoro::Task<> HomeScreen::checkSystemAccess()
{
    QPointer<HomeScreen> self(this);
    const SystemAccessProbe probe = co_await DetectionCapability::probeSystemAccess();
    if (!self)
        co_return;
    m_systemAccessExists = probe.exists;
    if (const std::optional<SystemAccess> &access = probe.access) {
        m_hasRoot = access->hasRoot;
        m_accessMethod = access->method;
    } else {
        m_accessMethod = SystemAccess::Standard; // whether root was found before stays as it was
    }
    update();
    Q_EMIT systemAccessChecked();
}

QCoro::Task<> HomeScreen::checkAllPermissions()
{
    if (SpecialPermissionsManager *manager = SpecialPermissionsManager::shared()) {
        try {
            co_await manager->refreshStatus();
        } catch (const std::exception &error) {
            qDebug().noquote() << "[Kavandor] special permission check failed: " +
                                      QString::fromUtf8(error.what());
        }
    }
}

QCoro::Task<> HomeScreen::calculateDetectionCapability()
{
    QPointer<HomeScreen> self(this);
    const DetectionPermissions permissions = co_await DetectionCapability::permissionStates();
    if (!self)
        co_return;
    std::optional<SystemAccess> access;
    if (m_systemAccessExists)
        access = SystemAccess{m_hasRoot, m_accessMethod};
    m_detectionCapability = DetectionCapability::estimate(permissions, access);
    m_missingForScan = DetectionCapability::missingForScan(permissions);
    m_header->refreshShield();
    update();
    Q_EMIT detectionCapabilityChanged(m_detectionCapability);
}

// ---- foreground

void HomeScreen::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        startDetached(refreshPermissions(), "HomeScreen.refreshPermissions");
}

QCoro::Task<> HomeScreen::refreshPermissions()
{
    QPointer<HomeScreen> self(this);
    co_await checkAllPermissions();
    if (!self)
        co_return;
    co_await calculateDetectionCapability();
    if (!self)
        co_return;
    refreshGuards();
    update();
    Q_EMIT permissionsRefreshed();
}

GuardStatusController &HomeScreen::guards()
{
    if (!m_guards) {
        GuardProbes::CountLookup exposed;
        if (m_hooks.exposedAccounts)
            exposed = [shell = QPointer<HomeScreen>(this), read = m_hooks.exposedAccounts] {
                return answered(shell ? read(*shell) : std::nullopt);
            };
        m_guards = new GuardStatusController(
            GuardProbes::homeGuards(m_settings->autoScanEnabledLookup(), std::move(exposed)), this);
    }
    return *m_guards;
}

LastScanVerdictController &HomeScreen::lastScanVerdict()
{
    return m_registry.get<LastScanVerdictController>();
}

ProtectionStreakController &HomeScreen::protectionStreak()
{
    return m_registry.get<ProtectionStreakController>();
}

void HomeScreen::refreshGuards()
{
    startDetached(guards().refresh(), "GuardStatusController.refresh");
}

// ---- features

void HomeScreen::setThreats(QList<ThreatDetection> threats)
{
    m_threats = std::move(threats);
    update();
    Q_EMIT threatsChanged();
}

void HomeScreen::startScan()
{
    if (!m_hooks.runDeviceCheck)
        return; // the device check is not part of this build
    startDetached(m_hooks.runDeviceCheck(*this), "HomeScreen.startScan");
}

void HomeScreen::onGuardTap(const QString &guardId)
{
    if (guardId == QLatin1String("alerts")) {
        startDetached(requestAlerts(), "HomeScreen.requestAlerts");
    } else if (guardId == QLatin1String("spyware_watch") || guardId == QLatin1String("malware_scan")) {
        startScan();
    } else if (guardId == QLatin1String("firewall") || guardId == QLatin1String("sms_filter") ||
               guardId == QLatin1String("breach") || guardId == QLatin1String("hidden_vpn") ||
               guardId == QLatin1String("secure_call")) {
        openGuardSheet(guardId);
    } else {
        selectTab(HomeTabId::protect);
    }
}

void HomeScreen::onFactorTap(const QString &factorKey)
{
    if (factorKey == QLatin1String("run_check") || factorKey == QLatin1String("resolve_threats") ||
        factorKey == QLatin1String("review_apps")) {
        startScan();
    } else if (factorKey == QLatin1String("enable_alerts")) {
        startDetached(requestAlerts(), "HomeScreen.requestAlerts");
    } else {
        selectTab(HomeTabId::protect);
    }
}

void HomeScreen::openGuardSheet(const QString &guardId)
{
    const ScreenFactory factory = m_hooks.guardSheets.value(guardId);
    QWidget *screen = factory ? factory() : nullptr;
    if (!screen)
        return; // the feature's screen is not part of this build
    startDetached(showGuardSheet(QPointer<HomeScreen>(this), screen), "HomeScreen.openGuardSheet");
}

QCoro::Task<> HomeScreen::showGuardSheet(QPointer<HomeScreen> self, QWidget *screen)
{
    co_await self->openSheet(screen, kFullScreenSheetHeightFactor);
    // What was set up in the sheet (an address to watch, a permission) shows on the tiles.
    if (self)
        self->refreshGuards();
}

QCoro::Task<> HomeScreen::requestAlerts()
{
    QPointer<HomeScreen> self(this);
    try {
        co_await Permissions::request(Permission::notification);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Kavandor] notification permission request failed: " +
                                  QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    auto refresh = guards().refresh();
    co_await refresh;
    if (self)
        update();
}

QCoro::Task<> HomeScreen::navigateToPermissionSetup()
{
    QPointer<HomeScreen> self(this);
    QWidget *page = m_hooks.permissionSetup ? m_hooks.permissionSetup() : nullptr;
    Navigator *navigator = Navigator::of(this);
    if (!page || !navigator) {
        delete page;
        co_return; // the set-up page is not part of this build
    }
    co_await navigator->pushForResult(page);
    if (!self)
        co_return;
    co_await checkAllPermissions();
    if (!self)
        co_return;
    co_await calculateDetectionCapability();
    if (self)
        update();
}

QCoro::Task<> HomeScreen::signInWithMagicCode(QString code)
{
    QPointer<HomeScreen> self(this);
    if (!m_hooks.verifyMagicCode) {
        qDebug().noquote() << "[Kavandor] Magic-link sign-in not available; link ignored";
        co_return;
    }
    if (m_hooks.isSignedIn && m_hooks.isSignedIn(*this))
        co_return;
    QPointer<Navigator> navigator = Navigator::of(this);
    auto verify = m_hooks.verifyMagicCode(*this, std::move(code));
    const std::optional<bool> outcome = co_await verify;
    if (!self || !navigator || !outcome)
        co_return;
    const bool signedIn = *outcome;
    if (signedIn)
        navigator->popUntilFirst();
    navigator->showSnackBar(signedIn ? QStringLiteral("Signed in")
                                     : QStringLiteral("That sign-in link is invalid or expired"));
}

} // namespace kav::app
