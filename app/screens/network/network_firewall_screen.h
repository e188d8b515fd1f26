#pragma once
// "Network Firewall": the on/off state with three counters, the live connections, the alerts of
// blocked connections with their details, the user's rules with quick blocks of a domain or an
// address, and the per-app profiles. Reads the root's NetworkFirewallProvider and re-renders on its
// changed(); initialises it each time the screen opens. Without a native engine the screen says so:
// the observing tabs show the reason, the switch explains it, and the Rules tab keeps working with
// every rule marked as not enforced.
#include "models/network/firewall_models.h"
#include "presentation/kit/feature_screen.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class NetworkFirewallProvider;

class NetworkFirewallScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit NetworkFirewallScreen(NetworkFirewallProvider &provider, QWidget *parent = nullptr);
    // A page over the root's provider, for places without access to it (the drawer, the guard tile).
    static QWidget *createPage();

    // "Just now", "5m ago", "3h ago", "2d ago" (whole units, truncated).
    static QString formatTime(const QDateTime &time, const QDateTime &now);
    // "1023 B", "1.0 KB", "1.0 MB", "1.0 GB".
    static QString formatBytes(qint64 bytes);

    // Opens the add-block sheet for a domain or an address.
    void showAddBlockSheet(RuleType type);

protected:
    void render() override;

private:
    // Switches enforcement; a switch that could not be turned says why in a snack bar.
    void toggleFirewall();
    QWidget *buildHeader();
    void renderLive(Column &column);
    void renderAlerts(Column &column);
    void renderRules(Column &column);
    void renderApps(Column &column);
    void showConnectionDetails(const NetworkConnection &connection);
    void showAppDetails(const AppNetworkProfile &profile);
    void openSheet(QWidget *content, std::optional<qreal> heightFactor, const QString &name);

    NetworkFirewallProvider &m_provider;
    QWidget *m_headerHolder = nullptr;
    QWidget *m_header = nullptr;
};

} // namespace kav::app
