#include "screens/dashboard_screen.h"

#include "core/async.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/scan/scan_page.h"
#include "screens/settings/settings_screen.h"
#include "widgets/dashboard/connection_indicator.h"
#include "widgets/dashboard/dashboard_parts.h"
#include "widgets/dashboard/protection_status_card.h"
#include "widgets/dashboard/pull_to_refresh.h"
#include "widgets/dashboard/recent_alerts_widget.h"
#include "widgets/dashboard/threat_stats_card.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kav::app {

namespace {

DashboardScreen::PageFactory &analyticsFactory()
{
    static DashboardScreen::PageFactory factory;
    return factory;
}

DashboardScreen::PageFactory &scanFactory()
{
    static DashboardScreen::PageFactory factory;
    return factory;
}

constexpr int kCardGap = 24;

// A header action: the icon at size 22 in the muted text colour, tappable.
QWidget *headerAction(const QString &name, const QString &accessibleName, const QString &icon,
                      std::function<void()> onTap)
{
    auto *button = new DashTapRow(std::move(onTap), false);
    button->setObjectName(name);
    button->setFixedSize(34, 34);
    button->setCornerRadius(-1);
    button->setAccessibleName(accessibleName);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DuotoneIcon(icon, 22, mutedInk()), 0, Qt::AlignCenter);
    return button;
}

} // namespace

ConnectionBannerLook connectionBannerLook(bool hasNetwork, WebSocketState state)
{
    ConnectionBannerLook look;
    if (!hasNetwork) {
        look.icon = QStringLiteral("wi_fi_router");
        look.text = QStringLiteral("No network connection");
        look.ink = AppColors::errorInk();
        look.tint = argb(Palette::coralRed);
    } else if (state == WebSocketState::error) {
        look.icon = QStringLiteral("danger_circle");
        look.text = QStringLiteral("Connection error. Tap to retry.");
        look.ink = AppColors::secondaryInk();
        look.tint = argb(Palette::pink);
    } else if (state == WebSocketState::reconnecting) {
        look.icon = QStringLiteral("refresh");
        look.text = QStringLiteral("Reconnecting to threat stream...");
        look.ink = AppColors::amberInk();
        look.tint = argb(Palette::amber);
    } else {
        // Disconnected or connecting (and, defensively, connected: the page never asks then).
        look.icon = QStringLiteral("cloud_storage");
        look.text = QStringLiteral("Not connected to live threat stream");
        look.ink = AppColors::text2();
        look.tint = argb(Palette::grey);
    }
    const bool reconnecting = state == WebSocketState::reconnecting;
    look.showsArrow = hasNetwork && !reconnecting;
    look.showsSpinner = reconnecting;
    look.tappable = hasNetwork;
    return look;
}

// --- ConnectionBanner

ConnectionBanner::ConnectionBanner(const ConnectionBannerLook &look, std::function<void()> onTap,
                                   QWidget *parent)
    : Pressable(look.tappable ? std::move(onTap) : std::function<void()>{}, parent), m_look(look)
{
    setObjectName(QStringLiteral("connectionBanner"));
    setAccessibleName(m_look.text);
    setCornerRadius(8);
    if (!m_look.tappable) {
        // A status line only: not reached with Tab and not reacting to the pointer.
        setFocusPolicy(Qt::NoFocus);
        setFeedback(Feedback::none);
        unsetCursor();
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::md, Space::md, Space::md, Space::md); // tall enough to tap
    row->setSpacing(Space::sm);
    auto *icon = new DuotoneIcon(m_look.icon, 20, m_look.ink);
    icon->setObjectName(QStringLiteral("bannerIcon"));
    row->addWidget(icon);
    auto *text = new TextLabel(m_look.text, BrandText::body(TypeSize::small, m_look.ink));
    text->setObjectName(QStringLiteral("bannerText"));
    row->addWidget(text, 1);
    if (m_look.showsArrow) {
        auto *arrow = new DuotoneIcon(QStringLiteral("alt_arrow_right"), 20, m_look.ink);
        arrow->setObjectName(QStringLiteral("bannerArrow"));
        row->addWidget(arrow);
    }
    if (m_look.showsSpinner) {
        auto *spinner = new Spinner(16, 2, m_look.ink);
        spinner->setObjectName(QStringLiteral("bannerSpinner"));
        row->addWidget(spinner);
    }
}

void ConnectionBanner::paintFace(QPainter &painter)
{
    paintDecoration(painter, QRectF(rect()), GlassTheme::tintedGlassDecoration(m_look.tint, 8, 0.1));
}

// --- ConnectionBottomSheet

ConnectionBottomSheet::ConnectionBottomSheet(const ConnectionHealth &health, std::function<void()> onConnect,
                                             std::function<void()> onDisconnect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("connectionBottomSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::xxl);
    column->setSpacing(Space::lg);
    // The sheet route draws the grab bar above this content already; a second one would repeat it.
    // As wide as the sheet on a phone; a readable width, centred, on a wide window.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *card = new ConnectionHealthCard(health, std::move(onConnect), std::move(onDisconnect));
    card->setMaximumWidth(560);
    row->addStretch(1);
    row->addWidget(card, 1000);
    row->addStretch(1);
    column->addLayout(row);
}

void ConnectionBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(topRoundedPath(QRectF(rect()), 24),
                     AppTheme::of(AppColors::uiBrightness()).scheme.surface);
}

// --- DashboardScreen

void DashboardScreen::setAnalyticsPageFactory(PageFactory factory)
{
    analyticsFactory() = std::move(factory);
}

void DashboardScreen::setScanPageFactory(PageFactory factory)
{
    scanFactory() = std::move(factory);
}

DashboardScreen::DashboardScreen(QWidget *parent)
    : QWidget(parent), m_provider(std::make_unique<DashboardProvider>()), m_analyticsPage(analyticsFactory()),
      m_scanPage(scanFactory()), m_appState(QGuiApplication::applicationState())
{
    setObjectName(QStringLiteral("dashboardScreen"));

    // Body: a spinner until the provider is initialised, then the list.
    auto *body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    m_stack = new QStackedLayout(body);
    auto *waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("dashboardWaiting"));
    waiting->setAttribute(Qt::WA_TranslucentBackground);
    auto *waitingLayout = new QVBoxLayout(waiting);
    auto *waitingSpinner = new Spinner(36, 3, AppColors::accentInk());
    waitingLayout->addWidget(waitingSpinner, 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("dashboardContent"));
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kCardGap);
    m_scroll = makePageScroll(m_content, QMargins(Space::lg, Space::sm, Space::lg, Space::xxl));
    m_stack->addWidget(m_scroll);

    GlassPage::Params params;
    params.actions = {
        headerAction(QStringLiteral("connectionAction"), QStringLiteral("Live connection"),
                     QStringLiteral("wi_fi_router"),
                     [this] { startDetached(showConnectionSheet(), "Dashboard connection sheet"); }),
        headerAction(QStringLiteral("settingsAction"), QStringLiteral("Settings"), QStringLiteral("settings"),
                     [this] { openSettings(); }),
    };
    m_page = new GlassPage(QStringLiteral("Dashboard"), body, params);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    // Pulling the list down past its top, F5 or Ctrl+R: a visible refresh, once the page is up.
    m_pullRefresh = new PullToRefresh(
        m_scroll, this, [this] { return m_provider->refresh(); }, 12, this);
    m_pullRefresh->setEnabled(false);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &DashboardScreen::onApplicationStateChanged);
    followBrightness(this, [this, waitingSpinner] {
        waitingSpinner->setColor(AppColors::accentInk());
        for (QWidget *action :
             m_page->findChildren<DashTapRow *>(QRegularExpression(QStringLiteral("Action$")))) {
            for (DuotoneIcon *icon : action->findChildren<DuotoneIcon *>())
                icon->setColor(mutedInk());
        }
        if (m_initialized)
            update(kAllDashboardParts);
    });

    startDetached(initDashboard(), "Dashboard initialisation");
}

DashboardScreen::~DashboardScreen()
{
    disconnect(qApp, nullptr, this, nullptr);
    if (m_provider)
        disconnect(m_provider.get(), nullptr, this, nullptr);
    m_provider.reset(); // ends its timer and subscriptions; the shared realtime link stays
}

QCoro::Task<> DashboardScreen::initDashboard()
{
    QPointer<DashboardScreen> self(this);
    DashboardProvider *provider = m_provider.get();
    co_await provider->init();
    if (!self)
        co_return;
    m_initialized = true;
    m_pullRefresh->setEnabled(true);
    connect(provider, &DashboardProvider::partsChanged, this, &DashboardScreen::onPartsChanged);
    update(kAllDashboardParts);
    m_stack->setCurrentWidget(m_scroll);
}

void DashboardScreen::onPartsChanged(DashboardParts parts)
{
    if (m_initialized)
        update(parts);
}

void DashboardScreen::onApplicationStateChanged(Qt::ApplicationState state)
{
    const bool resumed = state == Qt::ApplicationActive && m_appState != Qt::ApplicationActive;
    m_appState = state;
    if (resumed && m_initialized)
        startDetached(m_provider->refresh(true), "Dashboard silent refresh");
}

void DashboardScreen::update(DashboardParts parts)
{
    // The parts each card shows.
    static constexpr std::array<DashboardParts::Int, SlotCount> shows{
        DashboardParts::Int(DashboardPart::connection),
        DashboardParts::Int(DashboardPart::loadState) | DashboardParts::Int(DashboardPart::protection) |
            DashboardParts::Int(DashboardPart::scan),
        DashboardParts::Int(DashboardPart::loadState) | DashboardParts::Int(DashboardPart::threats),
        DashboardParts::Int(DashboardPart::loadState) | DashboardParts::Int(DashboardPart::alerts),
        DashboardParts::Int(DashboardPart::events) | DashboardParts::Int(DashboardPart::connection),
        DashboardParts::Int(DashboardPart::loadState) | DashboardParts::Int(DashboardPart::deviceHealth),
        DashboardParts::Int(DashboardPart::refreshTime),
    };
    const int scrolled = m_scroll->verticalScrollBar()->value();
    bool replaced = false;
    int index = 0; // where the slot's card sits in the column
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (!(parts.toInt() & shows[slot])) {
            index += m_slots[slot] ? 1 : 0;
            continue;
        }
        replaced = true;
        QRect place; // where the new card shows until the column lays it out
        if (QWidget *old = std::exchange(m_slots[slot], nullptr)) {
            place = old->geometry();
            // Out of the tree at once (a tap on it may still be on the stack: deleted later).
            m_column->removeWidget(old);
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        if (QWidget *card = build(Slot(slot))) {
            // Not at the column's top left, which would repaint the cards seen there.
            if (place.isValid())
                card->setGeometry(place);
            m_slots[slot] = card;
            m_column->insertWidget(index++, card);
            // On a page already up, shown now: the column would otherwise be laid out once without
            // it (so taller cards for a turn, and the whole page repainted twice).
            if (m_content->isVisible())
                card->setVisible(true);
        }
    }
    // Updates stay on: nothing is painted before this returns, and turning them back on would
    // repaint the whole page rather than the cards made anew.
    if (!replaced)
        return;
    // Keep the reader's place once the new cards are laid out.
    QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
}

QWidget *DashboardScreen::build(Slot slot)
{
    DashboardProvider &p = *m_provider;
    const std::optional<DashboardSummary> &summary = p.summary();
    // A silent refresh keeps the cards as they are until its answers are in.
    const bool busy = p.loadState() == DashboardLoadState::loading;
    QPointer<DashboardScreen> self(this);

    switch (slot) {
    case BannerSlot:
        if (p.connectionState() == WebSocketState::connected) {
            m_banner = nullptr;
            return nullptr;
        }
        m_banner = new ConnectionBanner(
            connectionBannerLook(p.connectionHealth().hasNetwork, p.connectionState()),
            [this] { startDetached(m_provider->connectRealtime(), "Dashboard connect"); });
        return m_banner;
    case ProtectionSlot:
        return new ProtectionStatusCard(
            summary ? std::optional<ProtectionOverview>(summary->protection) : std::nullopt,
            p.protectionStatus(), busy, {p.isScanRunning(), p.lastScanTime(), p.lastScanResult()}, [self] {
                if (self)
                    startDetached(self->navigateToScan(), "Dashboard scan");
            });
    case ThreatsSlot:
        return new ThreatStatsCard(p.stats(),
                                   summary ? std::optional<ThreatOverview>(summary->threats) : std::nullopt,
                                   busy, [self] {
                                       if (self)
                                           self->openAnalytics();
                                   });
    case AlertsSlot:
        // The alerts come with the summary: without it they are unknown, not none.
        return new RecentAlertsWidget(
            summary ? std::optional<QList<RecentAlert>>(p.recentAlerts()) : std::nullopt, busy,
            [self](const QString &id) {
                if (self)
                    startDetached(self->m_provider->markAlertAsRead(id), "Dashboard mark alert read");
            });
    case EventsSlot:
        return new RealtimeEventsWidget(
            p.realtimeEvents(), p.connectionState() == WebSocketState::connected, [self] {
                if (self)
                    startDetached(self->m_provider->connectRealtime(), "Dashboard connect");
            });
    case HealthSlot:
        return new DeviceHealthCard(summary ? summary->deviceHealth : std::nullopt, busy);
    case UpdatedSlot:
        if (const std::optional<QString> since = p.timeSinceRefresh()) {
            auto *updated = new TextLabel(QStringLiteral("Updated ") + *since,
                                          BrandText::body(TypeSize::label, mutedInk()));
            updated->setObjectName(QStringLiteral("updatedLine"));
            updated->setAlignment(Qt::AlignCenter);
            return updated;
        }
        return nullptr;
    case SlotCount:
        break;
    }
    return nullptr;
}

QCoro::Task<> DashboardScreen::showConnectionSheet()
{
    QPointer<DashboardScreen> self(this);
    auto close = [self] {
        if (!self)
            return false;
        if (Navigator *navigator = Navigator::of(self))
            navigator->pop();
        return true;
    };
    auto *sheet = new ConnectionBottomSheet(
        m_provider->connectionHealth(),
        [self, close] {
            if (close() && self)
                startDetached(self->m_provider->connectRealtime(), "Dashboard connect");
        },
        [self, close] {
            if (close() && self)
                startDetached(self->m_provider->disconnectRealtime(), "Dashboard disconnect");
        });
    RouteValue result = co_await showAppSheet(this, sheet, std::nullopt, QStringLiteral("connectionSheet"));
    Q_UNUSED(result);
}

void DashboardScreen::openSettings()
{
    Navigator *navigator = Navigator::of(this);
    ProviderRegistry *registry = ProviderRegistry::of(this);
    if (!navigator || !registry)
        return;
    navigator->push(new SettingsScreen(registry->get<SettingsProvider>(), false));
}

void DashboardScreen::openAnalytics()
{
    if (!m_analyticsPage)
        return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (QWidget *page = m_analyticsPage())
        navigator->push(page);
}

QCoro::Task<> DashboardScreen::navigateToScan()
{
    QPointer<DashboardScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!m_scanPage || !navigator)
        co_return;
    QWidget *page = m_scanPage();
    if (!page)
        co_return;
    m_provider->scanStarted();
    RouteValue result = co_await navigator->pushForResult(page);
    if (!self)
        co_return;
    // A completed scan pops the page with its result; leaving early brings nothing back.
    const bool completed = result && result->isValid();
    std::optional<ScanResult> found;
    if (completed && result->canConvert<ScanResult>())
        found = result->value<ScanResult>();
    m_provider->scanFinished(std::move(found), completed);
}

QCoro::Task<> DashboardScreen::pullToRefresh()
{
    auto run = m_pullRefresh->run();
    co_await run;
}

bool DashboardScreen::isPullRefreshing() const
{
    return m_pullRefresh->isRefreshing();
}

} // namespace kav::app
