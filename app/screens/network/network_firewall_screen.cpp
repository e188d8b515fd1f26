#include "screens/network/network_firewall_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"
#include "providers/network_firewall_provider.h"
#include "providers/provider_registry.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kav::app {
namespace {

QColor statusColour(ConnectionStatus status)
{
    return argb(NetworkFirewallProvider::getStatusColor(status));
}

QString appLabel(const NetworkConnection &connection)
{
    return connection.appName.value_or(connection.appId);
}

QString destination(const NetworkConnection &connection)
{
    return connection.remoteDomain.value_or(connection.remoteAddress);
}

QWidget *named(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// One line of a details sheet: the label in a fixed column, then its value.
QWidget *detailLine(const QString &label, const QString &value)
{
    QWidget *caption = text(label, TextRole::small, Ink::muted, Wrap::oneLine);
    caption->setFixedWidth(130);
    return padded(row(Gap::sm, {caption, fill(named(text(value, TextRole::strong, Ink::normal, Wrap::oneLine),
                                                    QStringLiteral("detail_") + label))}),
                  Insets::symmetric(Gap::none, Gap::xxs));
}

// A sheet's content: its heading over `items`.
QWidget *sheetOf(const QString &title, QList<Item> items)
{
    items.prepend(text(title, TextRole::heading));
    return named(padded(column(Gap::sm, items), {Gap::xl, Gap::lg, Gap::xl, Gap::xl}),
                 QStringLiteral("firewallSheet"));
}

StateView *emptyView(const QString &icon, const QString &title, const QString &message)
{
    auto *view = new StateView;
    view->showEmpty(icon, title, message);
    return view;
}

StateView *unavailableView(const QString &reason, const QString &title = {})
{
    auto *view = new StateView;
    view->setObjectName(QStringLiteral("firewallEngineState"));
    view->showUnavailable(reason, title);
    return view;
}

} // namespace

QWidget *NetworkFirewallScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("networkFirewallPage"), [](ProviderRegistry &registry) -> QWidget * {
            return new NetworkFirewallScreen(registry.get<NetworkFirewallProvider>());
        });
}

void NetworkFirewallScreen::openSheet(QWidget *content, std::optional<qreal> heightFactor,
                                      const QString &name)
{
    startDetached(
        [](QPointer<NetworkFirewallScreen> self, QWidget *sheet, std::optional<qreal> factor,
           QString route) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, factor, route);
            else
                delete sheet;
        }(QPointer<NetworkFirewallScreen>(this), content, heightFactor, name),
        "NetworkFirewallScreen.openSheet");
}

QString NetworkFirewallScreen::formatTime(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QString::number(hours / 24) + QStringLiteral("d ago");
    return QString::number(hours) + QStringLiteral("h ago");
}

QString NetworkFirewallScreen::formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    if (bytes >= 1024LL * 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024 * 1024), 'f', 1) + QStringLiteral(" GB");
    return QString::number(double(bytes) / (1024.0 * 1024), 'f', 1) + QStringLiteral(" MB");
}

NetworkFirewallScreen::NetworkFirewallScreen(NetworkFirewallProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("networkFirewallScreen"), parent), m_provider(provider)
{
    QWidget *shield = iconButton(
        QStringLiteral("shield_check"), QStringLiteral("Firewall on or off"),
        [this] {
            Haptics::mediumImpact();
            toggleFirewall();
        },
        IconSize::medium);
    shield->setObjectName(QStringLiteral("firewallToggleAction"));

    m_headerHolder = new QWidget;
    m_headerHolder->setObjectName(QStringLiteral("firewallHeader"));
    m_headerHolder->setAttribute(Qt::WA_TranslucentBackground);
    auto *headerLayout = new QVBoxLayout(m_headerHolder);
    headerLayout->setContentsMargins(0, 0, 0, 0);

    GlassTabPage::Options options;
    options.actions = {shield};
    options.header = m_headerHolder;
    setUpTabs(QStringLiteral("Network Firewall"),
              {{QStringLiteral("Live"), QStringLiteral("chart")},
               {QStringLiteral("Alerts"), QStringLiteral("shield")},
               {QStringLiteral("Rules"), QStringLiteral("settings")},
               {QStringLiteral("Apps"), QStringLiteral("file")}},
              false, std::move(options), Gap::sm);
    watch(m_provider);
    refresh();
    startProvider(m_provider, &NetworkFirewallProvider::initialize, "NetworkFirewallProvider.initialize");
}

void NetworkFirewallScreen::toggleFirewall()
{
    // Without an engine (or when it refuses) the failure says why instead of nothing happening.
    act(
        m_provider, [](NetworkFirewallProvider &p) -> QCoro::Task<> { co_await p.toggle(); },
        "NetworkFirewallProvider.toggle");
}

void NetworkFirewallScreen::render()
{
    const bool loading = m_provider.isLoading();
    const FirewallEngineState &engine = m_provider.engineState();
    // Without an engine there is no state to switch and nothing is observed, so no counters.
    const bool header = !loading && !engine.isUnavailable();
    m_headerHolder->setVisible(header);
    setChild(m_headerHolder, m_header,
             header ? padded(buildHeader(), Insets::symmetric(Gap::lg, Gap::none)) : new QWidget);
    for (int i = 0; i < 4; ++i) {
        Column &column = tab(i);
        column.clear();
        if (loading) {
            column.add(new StateView); // a state view starts out loading
            continue;
        }
        if (engine.isUnavailable() && i != 2) {
            column.add(unavailableView(engine.reason));
            continue;
        }
        switch (i) {
        case 0:
            renderLive(column);
            break;
        case 1:
            renderAlerts(column);
            break;
        case 2:
            renderRules(column);
            break;
        default:
            renderApps(column);
            break;
        }
    }
}

QWidget *NetworkFirewallScreen::buildHeader()
{
    const bool enabled = m_provider.isEnabled();
    const Ink tint = enabled ? Ink::accent : Ink::muted;
    QWidget *title =
        named(text(enabled ? QStringLiteral("Firewall Active") : QStringLiteral("Firewall Disabled"),
                   TextRole::title, tint, Wrap::oneLine),
              QStringLiteral("firewallStatusTitle"));
    auto *toggle = new SettingsSwitch;
    toggle->setObjectName(QStringLiteral("firewallSwitch"));
    toggle->setAccessibleName(QStringLiteral("Firewall protection"));
    toggle->setChecked(enabled);
    connect(toggle, &SettingsSwitch::clicked, this, [this] { toggleFirewall(); });
    GlassCard *status = card(
        row(Gap::md,
            {iconTile(QStringLiteral("shield_check"), tint.colour(), IconSize::large),
             fill(column(Gap::none, {title, text(enabled ? QStringLiteral("Monitoring network connections")
                                                         : QStringLiteral("Tap shield icon to enable"),
                                                 TextRole::small, Ink::muted, Wrap::oneLine)})),
             toggle}),
        Gap::md);
    status->setObjectName(QStringLiteral("firewallStatusCard"));

    const FirewallStats stats = m_provider.stats();
    const struct {
        QString label;
        qint64 value;
        QString icon;
        Ink ink;
    } cells[] = {{QStringLiteral("Blocked"), stats.totalBlocked, QStringLiteral("forbidden"), Ink::danger},
                 {QStringLiteral("Allowed"), stats.totalAllowed, QStringLiteral("check_circle"), Ink::accent},
                 {QStringLiteral("Rules"), stats.activeRules, QStringLiteral("filter"), Ink::secondary}};
    QList<Item> counters;
    for (const auto &cell : cells) {
        QWidget *number = named(text(QString::number(cell.value), TextRole::heading, cell.ink, Wrap::oneLine),
                                QStringLiteral("count_") + cell.label);
        GlassCard *counter = card(
            column(Gap::xxs,
                   {aligned(icon(cell.icon, IconSize::medium, cell.ink), Qt::AlignHCenter),
                    aligned(number, Qt::AlignHCenter),
                    aligned(text(cell.label, TextRole::label, Ink::muted, Wrap::oneLine), Qt::AlignHCenter)}),
            Gap::md);
        counter->setObjectName(QStringLiteral("counter_") + cell.label);
        counters << fill(counter);
    }
    return column(Gap::sm, {status, row(Gap::sm, counters)});
}

void NetworkFirewallScreen::renderLive(Column &column)
{
    const QList<NetworkConnection> &connections = m_provider.recentConnections();
    if (connections.isEmpty()) {
        column.add(emptyView(QStringLiteral("transfer_vertical"), QStringLiteral("No Connections"),
                             QStringLiteral("Network activity will appear here")));
        return;
    }
    for (const NetworkConnection &connection : connections) {
        const QColor colour = statusColour(connection.status);
        const QString iconName = connection.status == ConnectionStatus::blocked ? QStringLiteral("forbidden")
                                 : connection.direction == ConnectionDirection::inbound
                                     ? QStringLiteral("arrow_down")
                                     : QStringLiteral("arrow_up");
        column.add(named(
            card(row(Gap::md,
                     {iconTile(iconName, colour, IconSize::medium),
                      fill(kav::app::column(Gap::none, {text(destination(connection), TextRole::strong,
                                                             Ink::normal, Wrap::oneLine),
                                                        text(appLabel(connection) + QStringLiteral(":") +
                                                                 QString::number(connection.remotePort),
                                                             TextRole::label, Ink::muted, Wrap::oneLine)})),
                      kav::app::column(
                          Gap::none,
                          {aligned(text(displayLabel(connection.status), TextRole::label, Ink::fixed(colour),
                                        Wrap::oneLine),
                                   Qt::AlignRight),
                           aligned(text(connection.timestamp.toLocalTime().toString(QStringLiteral("HH:mm")),
                                        TextRole::label, Ink::muted, Wrap::oneLine),
                                   Qt::AlignRight)})}),
                 Gap::md),
            QStringLiteral("connection")));
    }
    column.addStretch();
}

void NetworkFirewallScreen::renderAlerts(Column &column)
{
    const QList<NetworkConnection> &alerts = m_provider.alerts();
    if (alerts.isEmpty()) {
        column.add(emptyView(QStringLiteral("bell_off"), QStringLiteral("No Alerts"),
                             QStringLiteral("Blocked connections will appear here")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const NetworkConnection &connection : alerts) {
        const QString reason = connection.blockReason && *connection.blockReason != BlockReason::none
                                   ? displayLabel(*connection.blockReason)
                                   : QStringLiteral("Connection Blocked");
        auto *allow = new BrandButton(
            QStringLiteral("Allow"), [this, connection] { m_provider.allowConnection(connection); },
            BrandButtonVariant::secondary, false);
        allow->setObjectName(QStringLiteral("allowButton"));
        auto *details = new BrandButton(
            QStringLiteral("Details"), [this, connection] { showConnectionDetails(connection); },
            BrandButtonVariant::primary, false);
        details->setObjectName(QStringLiteral("detailsButton"));
        const auto labelled = [](const QString &label, const QString &value) {
            return kav::app::column(Gap::none, {text(label, TextRole::caption, Ink::muted, Wrap::oneLine),
                                                text(value, TextRole::strong, Ink::normal, Wrap::oneLine)});
        };
        column.add(named(
            card(
                kav::app::column(
                    Gap::sm,
                    {row(Gap::md, {icon(QStringLiteral("shield_cross"), IconSize::large, Ink::danger),
                                   fill(kav::app::column(
                                       Gap::none, {text(reason, TextRole::strong, Ink::danger, Wrap::oneLine),
                                                   text(appLabel(connection), TextRole::label, Ink::muted,
                                                        Wrap::oneLine)})),
                                   text(formatTime(connection.timestamp, now), TextRole::label, Ink::muted,
                                        Wrap::oneLine)}),
                     row(Gap::sm, {fill(labelled(QStringLiteral("Destination"), destination(connection))),
                                   labelled(QStringLiteral("Port"), QString::number(connection.remotePort))}),
                     row(Gap::sm, {stretch(), allow, details})}),
                Gap::md),
            QStringLiteral("alert")));
    }
    column.addStretch();
}

void NetworkFirewallScreen::renderRules(Column &column)
{
    const struct {
        QString label;
        QString icon;
        RuleType type;
        QString name;
    } quickButtons[] = {{QStringLiteral("Block Domain"), QStringLiteral("globus"), RuleType::domain,
                         QStringLiteral("blockDomainButton")},
                        {QStringLiteral("Block IP"), QStringLiteral("monitor"), RuleType::ip,
                         QStringLiteral("blockIpButton")}};
    QList<Item> quick;
    for (const auto &button : quickButtons) {
        const RuleType type = button.type;
        GlassCard *control =
            card(row(Gap::sm, {stretch(), icon(button.icon, IconSize::medium, Ink::accent),
                               text(button.label, TextRole::strong, Ink::accent, Wrap::oneLine), stretch()}),
                 Gap::md, [this, type] { showAddBlockSheet(type); });
        control->setObjectName(button.name);
        control->setAccessibleName(button.label);
        quick << fill(control);
    }
    column.add(row(Gap::sm, quick));

    const bool enforced = m_provider.enforcesRules();
    if (!enforced)
        column.add(named(card(unavailableView(m_provider.engineState().reason,
                                              QStringLiteral("Rules are kept but not enforced")),
                              Gap::md),
                         QStringLiteral("firewallEngineCard")));

    const QList<FirewallRule> &rules = m_provider.rules();
    if (rules.isEmpty()) {
        column.add(emptyView(QStringLiteral("filter"), QStringLiteral("No Custom Rules"),
                             QStringLiteral("Add rules to block specific domains or IPs")));
        return;
    }
    for (const FirewallRule &rule : rules) {
        const bool block = rule.action == RuleAction::block;
        const QString id = rule.id;
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("ruleSwitch"));
        toggle->setChecked(rule.isEnabled);
        connect(toggle, &SettingsSwitch::toggled, this, [this, id](bool on) {
            QTimer::singleShot(0, this, [this, id, on] { m_provider.toggleRule(id, on); });
        });
        QWidget *remove = iconButton(
            QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Remove rule"),
            [this, id] { QTimer::singleShot(0, this, [this, id] { m_provider.removeRule(id); }); },
            IconSize::medium, Ink::danger);
        remove->setObjectName(QStringLiteral("removeRule"));
        QList<Item> items{iconTile(block ? QStringLiteral("forbidden") : QStringLiteral("check_circle"),
                                   block ? AppColors::errorInk() : AppColors::accentInk(), IconSize::medium),
                          fill(kav::app::column(
                              Gap::none, {text(rule.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                                          text(displayLabel(rule.type) + QStringLiteral(" · ") + rule.pattern,
                                               TextRole::label, Ink::muted, Wrap::oneLine)}))};
        if (!enforced)
            items << named(text(QStringLiteral("Not enforced"), TextRole::label, Ink::warning, Wrap::oneLine),
                           QStringLiteral("ruleNotEnforced"));
        items << toggle << remove;
        column.add(named(card(row(Gap::md, items), Gap::md), QStringLiteral("rule_") + rule.id));
    }
    column.addStretch();
}

void NetworkFirewallScreen::renderApps(Column &column)
{
    QList<AppNetworkProfile> profiles = m_provider.appProfiles();
    if (profiles.isEmpty()) {
        column.add(emptyView(QStringLiteral("smartphone"), QStringLiteral("No App Data"),
                             QStringLiteral("App network profiles will appear here")));
        return;
    }
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const AppNetworkProfile &a, const AppNetworkProfile &b) {
                         return a.totalConnections > b.totalConnections;
                     });
    for (const AppNetworkProfile &profile : profiles) {
        QList<Item> counts{text(QString::number(profile.totalConnections) + QStringLiteral(" connections"),
                                TextRole::label, Ink::muted, Wrap::oneLine)};
        if (profile.blockedConnections > 0)
            counts << text(QString::number(profile.blockedConnections) + QStringLiteral(" blocked"),
                           TextRole::label, Ink::danger, Wrap::oneLine);
        counts << stretch();
        const AppNetworkProfile shown = profile;
        // The menu opens under its button, which exists only once the button is made.
        auto anchor = std::make_shared<QPointer<QWidget>>();
        QWidget *menuButton = iconButton(
            QStringLiteral("menu_dots"), QStringLiteral("App actions"),
            [this, shown, anchor] {
                QMenu menu(this);
                if (shown.isAllowed)
                    menu.addAction(QStringLiteral("Block App"), this,
                                   [this, shown] { m_provider.blockApp(shown.appId); });
                else
                    menu.addAction(QStringLiteral("Allow App"), this,
                                   [this, shown] { m_provider.unblockApp(shown.appId); });
                menu.addAction(QStringLiteral("View Details"), this,
                               [this, shown] { showAppDetails(shown); });
                QWidget *at = *anchor;
                menu.exec(at ? at->mapToGlobal(QPoint(0, at->height())) : QCursor::pos());
            },
            IconSize::medium, Ink::muted);
        menuButton->setObjectName(QStringLiteral("appMenu_") + profile.appId);
        *anchor = menuButton;
        column.add(named(
            card(row(Gap::md, {iconTile(QStringLiteral("smartphone"),
                                        profile.isAllowed ? argb(Palette::lime) : argb(Palette::coralRed),
                                        IconSize::medium),
                               fill(kav::app::column(Gap::none, {text(profile.appName, TextRole::strong,
                                                                      Ink::normal, Wrap::oneLine),
                                                                 row(Gap::sm, counts)})),
                               menuButton}),
                 Gap::md),
            QStringLiteral("app_") + profile.appId));
    }
    column.addStretch();
}

void NetworkFirewallScreen::showAddBlockSheet(RuleType type)
{
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("blockField"));
    field->setPlaceholderText(type == RuleType::domain ? QStringLiteral("e.g., ads.example.com")
                                                       : QStringLiteral("e.g., 192.168.1.100"));
    field->setMinimumHeight(44);
    auto *block = new BrandButton(QStringLiteral("Block"), {}, BrandButtonVariant::destructive, true);
    block->setObjectName(QStringLiteral("blockSubmit"));
    QWidget *sheet = sheetOf(QStringLiteral("Block ") + displayLabel(type), {field, block});
    QPointer<QWidget> sheetGuard(sheet);
    const auto submit = [this, field, type, sheetGuard] {
        const QString entered = field->text(); // used as entered
        if (entered.isEmpty())
            return;
        m_provider.addRule(QStringLiteral("Block ") + entered, entered, type);
        if (sheetGuard)
            if (Navigator *navigator = Navigator::of(sheetGuard))
                navigator->pop();
    };
    block->setOnPressed(submit);
    // Enter in the field presses "Block".
    connect(field, &QLineEdit::returnPressed, sheet, submit);
    openSheet(sheet, std::nullopt, QStringLiteral("firewallAddBlock"));
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
}

void NetworkFirewallScreen::showConnectionDetails(const NetworkConnection &connection)
{
    QList<Item> lines{detailLine(QStringLiteral("App"), appLabel(connection)),
                      detailLine(QStringLiteral("Destination"), destination(connection)),
                      detailLine(QStringLiteral("Port"), QString::number(connection.remotePort)),
                      detailLine(QStringLiteral("Protocol"), displayLabel(connection.protocol)),
                      detailLine(QStringLiteral("Block Reason"),
                                 connection.blockReason && *connection.blockReason != BlockReason::none
                                     ? displayLabel(*connection.blockReason)
                                     : QStringLiteral("Unknown"))};
    if (connection.country)
        lines << detailLine(QStringLiteral("Country"), *connection.country);
    openSheet(sheetOf(QStringLiteral("Connection Details"), lines), std::nullopt,
              QStringLiteral("firewallConnectionDetails"));
}

void NetworkFirewallScreen::showAppDetails(const AppNetworkProfile &profile)
{
    QList<Item> lines{
        text(profile.appId, TextRole::label, Ink::muted, Wrap::oneLine),
        detailLine(QStringLiteral("Total Connections"), QString::number(profile.totalConnections)),
        detailLine(QStringLiteral("Blocked"), QString::number(profile.blockedConnections)),
        detailLine(QStringLiteral("Data In"), formatBytes(profile.bytesIn)),
        detailLine(QStringLiteral("Data Out"), formatBytes(profile.bytesOut)),
        detailLine(QStringLiteral("Unique Domains"), QString::number(profile.domains.size())),
        detailLine(QStringLiteral("Last Activity"),
                   formatTime(profile.lastActivity, Clock::instance().now()))};
    if (!profile.domains.isEmpty()) {
        lines << text(QStringLiteral("Connected Domains"), TextRole::strong);
        for (const QString &domain : profile.domains.mid(0, 10))
            lines << text(domain, TextRole::small, Ink::muted, Wrap::oneLine);
    }
    openSheet(makePageScroll(sheetOf(profile.appName, lines)), 0.6, QStringLiteral("firewallAppDetails"));
}

} // namespace kav::app
