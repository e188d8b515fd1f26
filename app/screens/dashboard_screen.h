#pragma once
// The "Dashboard" page: one scrolling column of cards over a private DashboardProvider (protection
// verdict, threat-intelligence counters, recent alerts, the live threat feed, device health), with a
// banner while the realtime stream is not connected and a connection sheet in the header.
//
// The page creates its provider with itself, initialises it and deletes it with itself (the shared
// realtime connection stays open). Each notification makes anew only the cards that show a changed
// part (a live event: the feed; the link's state: the banner and the feed). Pulling the list down past its
// top (mouse wheel, drag) or pressing F5 / Ctrl+R refreshes.
#include "presentation/widgets/pressable.h"
#include "providers/dashboard_provider.h"
#include "services/realtime/connection_health.h"
#include "services/realtime/websocket_state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace kav::app {

class GlassPage;
class PullToRefresh;

// What the banner shows for a realtime link that is not connected.
struct ConnectionBannerLook {
    QString icon;
    QString text;
    QColor ink;
    QColor tint;
    bool showsArrow = false;   // with a network, unless reconnecting
    bool showsSpinner = false; // whenever reconnecting
    bool tappable = false;     // with a network
};
ConnectionBannerLook connectionBannerLook(bool hasNetwork, WebSocketState state);

// The banner: a tinted box with the look's icon, text, arrow and spinner; a tap runs onTap when the
// look is tappable.
class ConnectionBanner : public Pressable {
    Q_OBJECT
public:
    ConnectionBanner(const ConnectionBannerLook &look, std::function<void()> onTap,
                     QWidget *parent = nullptr);

    const ConnectionBannerLook &look() const { return m_look; }

protected:
    void paintFace(QPainter &painter) override;

private:
    ConnectionBannerLook m_look;
};

// The connection sheet's content: a handle bar over the ConnectionHealthCard of one snapshot.
class ConnectionBottomSheet : public QWidget {
    Q_OBJECT
public:
    ConnectionBottomSheet(const ConnectionHealth &health, std::function<void()> onConnect,
                          std::function<void()> onDisconnect, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;

    // Pages of other features that the dashboard opens; none is set until those features are part
    // of the build, and the taps that lead there do nothing meanwhile.
    // The analytics page, pushed by a tap on the threat statistics card.
    static void setAnalyticsPageFactory(PageFactory factory);
    // The scanning page, pushed by "Start Scan". It pops itself with the scan result when a scan ran
    // to its end, and with nothing when the user leaves it early.
    static void setScanPageFactory(PageFactory factory);

    explicit DashboardScreen(QWidget *parent = nullptr);
    ~DashboardScreen() override;

    DashboardProvider &provider() const { return *m_provider; }
    bool isInitialized() const { return m_initialized; }
    GlassPage *page() const { return m_page; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The banner shown now, or nullptr.
    ConnectionBanner *banner() const { return m_banner; }
    // Whether a pull-to-refresh is running.
    bool isPullRefreshing() const;

    // This page's own destinations (they start as the factories set above).
    void setAnalyticsPage(PageFactory factory) { m_analyticsPage = std::move(factory); }
    void setScanPage(PageFactory factory) { m_scanPage = std::move(factory); }

    // The header actions.
    QCoro::Task<> showConnectionSheet();
    void openSettings();
    // The pull-to-refresh action: a visible refresh, awaited.
    QCoro::Task<> pullToRefresh();
    // "Start Scan": the scanning page, shown on the card as running meanwhile; a scan that
    // completed updates the last scan and its result, and brings a silent refresh.
    QCoro::Task<> navigateToScan();
    void openAnalytics();

private:
    QCoro::Task<> initDashboard();
    // The cards in page order; a slot may be empty (the banner while connected).
    enum Slot {
        BannerSlot,
        ProtectionSlot,
        ThreatsSlot,
        AlertsSlot,
        EventsSlot,
        HealthSlot,
        UpdatedSlot,
        SlotCount
    };

    void onPartsChanged(DashboardParts parts);
    void onApplicationStateChanged(Qt::ApplicationState state);
    // Makes anew the cards showing any of `parts`, in place, keeping the reader's place.
    void update(DashboardParts parts);
    QWidget *build(Slot slot);

    std::unique_ptr<DashboardProvider> m_provider;
    bool m_initialized = false;
    PageFactory m_analyticsPage;
    PageFactory m_scanPage;
    GlassPage *m_page = nullptr;
    QStackedLayout *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPointer<ConnectionBanner> m_banner;
    std::array<QWidget *, SlotCount> m_slots{};
    PullToRefresh *m_pullRefresh = nullptr;
    Qt::ApplicationState m_appState;
};

} // namespace kav::app
