#include "screens/network/network_firewall_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "providers/network_firewall_provider.h"
#include "providers/provider_registry.h"
#include "widgets/home/home_card_parts.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {
namespace {

const QColor kLime = QColor::fromRgba(Palette::lime);
const QColor kRed = QColor::fromRgba(Palette::coralRed);

std::function<QColor()> statusInk(ConnectionStatus status)
{
    const QColor color(NetworkFirewallProvider::getStatusColor(status));
    return [color] { return color; };
}

BrandTextLabel *text(const QString &value, std::function<TextStyle()> style)
{
    return styledLabel(value, std::move(style), true);
}

QWidget *emptyState(const QString &icon, const QString &title, const QString &message)
{
    auto *box = transparentWidget(QStringLiteral("emptyState"));
    auto *column = columnOf(box, Space::sm);
    column->addStretch(1);
    column->addWidget(themedIcon(icon, 64, [] { return AppColors::withAlpha(mutedInk(), 90); }), 0,
                      Qt::AlignHCenter);
    auto *heading = text(title, [] { return BrandText::heading(18, surfaceInk()); });
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto *body = text(message, [] { return BrandText::body(14, mutedInk()); });
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    column->addStretch(1);
    return box;
}

QWidget *scrolling(QWidget *content)
{
    return makePageScroll(content, QMargins(Space::md, Space::md, Space::md, 96));
}

// A card with `inner` in it.
GlassCard *card(QWidget *inner, const QString &name)
{
    return plainCard(inner, QMargins(14, 12, 14, 12), name);
}

QWidget *detailRow(const QString &label, const QString &value)
{
    auto *row = transparentWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *caption = oneLine(label, [] { return BrandText::body(13, mutedInk()); });
    caption->setFixedWidth(130);
    layout->addWidget(caption);
    auto *shown = oneLine(value, [] { return BrandText::body(13, surfaceInk(), 600); });
    shown->setObjectName(QStringLiteral("detail_") + label);
    layout->addWidget(shown, 1);
    return row;
}

QWidget *sheetColumn(const QString &title, QVBoxLayout **column)
{
    auto *sheet = transparentWidget(QStringLiteral("firewallSheet"));
    *column = columnOf(sheet, Space::sm);
    (*column)->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::xl);
    (*column)->addWidget(text(title, [] { return BrandText::heading(20, surfaceInk()); }));
    (*column)->addSpacing(Space::sm);
    return sheet;
}

QString appLabel(const NetworkConnection &connection)
{
    return connection.appName.value_or(connection.appId);
}

QString destination(const NetworkConnection &connection)
{
    return connection.remoteDomain.value_or(connection.remoteAddress);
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
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("networkFirewallScreen"));
    auto *shield = new IconButton(QStringLiteral("shield_check"), 22, &surfaceInk, [this] {
        Haptics::mediumImpact();
        toggleFirewall();
    });
    shield->setObjectName(QStringLiteral("firewallToggleAction"));
    shield->setToolTip(QStringLiteral("Firewall on or off"));

    m_headerHolder = transparentWidget(QStringLiteral("firewallHeader"));
    auto *headerLayout = new QVBoxLayout(m_headerHolder);
    headerLayout->setContentsMargins(Space::md, 0, Space::md, 0);

    const QList<std::pair<QString, QString>> tabs{{QStringLiteral("Live"), QStringLiteral("chart")},
                                                  {QStringLiteral("Alerts"), QStringLiteral("shield")},
                                                  {QStringLiteral("Rules"), QStringLiteral("settings")},
                                                  {QStringLiteral("Apps"), QStringLiteral("file")}};
    QList<GlassTab> glassTabs;
    for (const auto &[label, icon] : tabs) {
        auto *holder = transparentWidget(QStringLiteral("tab_") + label);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_holders << holder;
        m_contents << nullptr;
        glassTabs.append({label, icon, holder});
    }
    GlassTabPage::Options options;
    options.actions = {shield};
    options.header = m_headerHolder;
    m_tabs = new GlassTabPage(QStringLiteral("Network Firewall"), glassTabs, false, options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    connect(&m_provider, &NetworkFirewallProvider::changed, this, &NetworkFirewallScreen::render);
    render();
    QTimer::singleShot(0, this,
                       [this] { startDetached(m_provider.initialize(), "NetworkFirewallScreen.init"); });
}

void NetworkFirewallScreen::toggleFirewall()
{
    startDetached(
        [](QPointer<NetworkFirewallScreen> self,
           QPointer<NetworkFirewallProvider> provider) -> QCoro::Task<> {
            if (!provider)
                co_return;
            try {
                co_await provider->toggle();
            } catch (...) {
                // Without an engine (or when it refuses) the switch says why instead of doing nothing.
                if (self)
                    showSnackBar(self, errorText(std::current_exception()));
            }
        }(QPointer<NetworkFirewallScreen>(this), QPointer<NetworkFirewallProvider>(&m_provider)),
        "NetworkFirewallScreen.toggle");
}

void NetworkFirewallScreen::render()
{
    const bool loading = m_provider.isLoading();
    const FirewallEngineState &engine = m_provider.engineState();
    // Without an engine there is no state to switch and no counters: nothing is observed.
    m_headerHolder->setVisible(!loading && !engine.isUnavailable());
    setChild(m_headerHolder, m_header, loading ? transparentWidget() : buildHeader());
    for (int i = 0; i < m_holders.size(); ++i) {
        QWidget *content = nullptr;
        if (!loading && engine.isUnavailable() && i != 2) {
            auto *view = new StateView;
            view->setObjectName(QStringLiteral("firewallEngineState"));
            view->showUnavailable(engine.reason);
            content = scrolling(view);
        } else if (loading) {
            content = transparentWidget();
            auto *column = columnOf(content, 0);
            column->addStretch(1);
            column->addWidget(new Spinner(36, 3, AppColors::accentInk()), 0, Qt::AlignHCenter);
            column->addStretch(1);
        } else {
            switch (i) {
            case 0:
                content = buildLive();
                break;
            case 1:
                content = buildAlerts();
                break;
            case 2:
                content = buildRules();
                break;
            default:
                content = buildApps();
                break;
            }
        }
        setChild(m_holders[i], m_contents[i], content);
    }
}

QWidget *NetworkFirewallScreen::buildHeader()
{
    auto *header = transparentWidget();
    auto *column = columnOf(header, Space::sm);
    const bool enabled = m_provider.isEnabled();
    const auto tint =
        enabled ? std::function<QColor()>(&AppColors::accentInk) : std::function<QColor()>(&mutedInk);

    auto *statusInner = transparentWidget();
    auto *row = new QHBoxLayout(statusInner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    row->addWidget(tileBadge(QStringLiteral("shield_check"), 44, 12, 24, tint));
    auto *texts = new QVBoxLayout;
    auto *title =
        oneLine(enabled ? QStringLiteral("Firewall Active") : QStringLiteral("Firewall Disabled"), [tint] {
            return BrandText::title({tint(), 16, 600});
        });
    title->setObjectName(QStringLiteral("firewallStatusTitle"));
    texts->addWidget(title);
    texts->addWidget(oneLine(enabled ? QStringLiteral("Monitoring network connections")
                                     : QStringLiteral("Tap shield icon to enable"),
                             [] { return BrandText::body(13, mutedInk()); }));
    row->addLayout(texts, 1);
    auto *toggle = new SettingsSwitch;
    toggle->setObjectName(QStringLiteral("firewallSwitch"));
    toggle->setAccessibleName(QStringLiteral("Firewall protection"));
    toggle->setChecked(enabled);
    connect(toggle, &SettingsSwitch::clicked, this, [this] { toggleFirewall(); });
    row->addWidget(toggle);
    column->addWidget(card(statusInner, QStringLiteral("firewallStatusCard")));

    auto *counters = new QHBoxLayout;
    counters->setSpacing(Space::sm);
    const FirewallStats stats = m_provider.stats();
    const struct {
        QString label;
        qint64 value;
        QString icon;
        std::function<QColor()> ink;
    } cells[] = {
        {QStringLiteral("Blocked"), stats.totalBlocked, QStringLiteral("forbidden"), &AppColors::errorInk},
        {QStringLiteral("Allowed"), stats.totalAllowed, QStringLiteral("check_circle"),
         &AppColors::accentInk},
        {QStringLiteral("Rules"), stats.activeRules, QStringLiteral("filter"), &AppColors::secondaryInk}};
    for (const auto &cell : cells) {
        auto *inner = transparentWidget();
        auto *cellColumn = columnOf(inner, Space::xxs);
        const auto ink = cell.ink;
        cellColumn->addWidget(themedIcon(cell.icon, 20, ink), 0, Qt::AlignHCenter);
        auto *number = oneLine(QString::number(cell.value), [ink] { return BrandText::heading(20, ink()); });
        number->setObjectName(QStringLiteral("count_") + cell.label);
        number->setAlignment(Qt::AlignHCenter);
        cellColumn->addWidget(number);
        auto *caption = oneLine(cell.label, [] { return BrandText::body(12, mutedInk()); });
        caption->setAlignment(Qt::AlignHCenter);
        cellColumn->addWidget(caption);
        counters->addWidget(card(inner, QStringLiteral("counter_") + cell.label), 1);
    }
    column->addLayout(counters);
    return header;
}

QWidget *NetworkFirewallScreen::buildLive()
{
    const QList<NetworkConnection> &connections = m_provider.recentConnections();
    if (connections.isEmpty())
        return emptyState(QStringLiteral("transfer_vertical"), QStringLiteral("No Connections"),
                          QStringLiteral("Network activity will appear here"));
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    for (const NetworkConnection &connection : connections) {
        const auto ink = statusInk(connection.status);
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md);
        const QString icon = connection.status == ConnectionStatus::blocked ? QStringLiteral("forbidden")
                             : connection.direction == ConnectionDirection::inbound
                                 ? QStringLiteral("arrow_down")
                                 : QStringLiteral("arrow_up");
        row->addWidget(tileBadge(icon, 40, 10, 20, ink));
        auto *texts = new QVBoxLayout;
        texts->addWidget(oneLine(destination(connection), [] {
            return BrandText::title({surfaceInk(), 15, 700});
        }));
        texts->addWidget(
            oneLine(appLabel(connection) + QStringLiteral(":") + QString::number(connection.remotePort),
                    [] { return BrandText::body(12, mutedInk()); }));
        row->addLayout(texts, 1);
        auto *right = new QVBoxLayout;
        right->addWidget(
            oneLine(displayLabel(connection.status), [ink] { return BrandText::body(12, ink(), 700); }), 0,
            Qt::AlignRight);
        right->addWidget(oneLine(connection.timestamp.toLocalTime().toString(QStringLiteral("HH:mm")),
                                 [] { return BrandText::body(12, mutedInk()); }),
                         0, Qt::AlignRight);
        row->addLayout(right);
        column->addWidget(card(inner, QStringLiteral("connection")));
    }
    column->addStretch(1);
    return scrolling(content);
}

QWidget *NetworkFirewallScreen::buildAlerts()
{
    const QList<NetworkConnection> &alerts = m_provider.alerts();
    if (alerts.isEmpty())
        return emptyState(QStringLiteral("bell_off"), QStringLiteral("No Alerts"),
                          QStringLiteral("Blocked connections will appear here"));
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    const QDateTime now = Clock::instance().now();
    for (const NetworkConnection &connection : alerts) {
        auto *inner = transparentWidget();
        auto *cardColumn = columnOf(inner, Space::sm);
        auto *top = new QHBoxLayout;
        top->setSpacing(Space::md);
        top->addWidget(themedIcon(QStringLiteral("shield_cross"), 24, &AppColors::errorInk));
        auto *texts = new QVBoxLayout;
        const QString reason = connection.blockReason && *connection.blockReason != BlockReason::none
                                   ? displayLabel(*connection.blockReason)
                                   : QStringLiteral("Connection Blocked");
        texts->addWidget(oneLine(reason, [] { return BrandText::title({AppColors::errorInk(), 15, 700}); }));
        texts->addWidget(oneLine(appLabel(connection), [] { return BrandText::body(12, mutedInk()); }));
        top->addLayout(texts, 1);
        top->addWidget(
            oneLine(formatTime(connection.timestamp, now), [] { return BrandText::body(12, mutedInk()); }));
        cardColumn->addLayout(top);
        auto *panel = new QHBoxLayout;
        auto *destinationColumn = new QVBoxLayout;
        destinationColumn->addWidget(
            oneLine(QStringLiteral("Destination"), [] { return BrandText::body(11, mutedInk()); }));
        destinationColumn->addWidget(
            oneLine(destination(connection), [] { return BrandText::body(13, surfaceInk(), 600); }));
        panel->addLayout(destinationColumn, 1);
        auto *portColumn = new QVBoxLayout;
        portColumn->addWidget(
            oneLine(QStringLiteral("Port"), [] { return BrandText::body(11, mutedInk()); }));
        portColumn->addWidget(oneLine(QString::number(connection.remotePort),
                                      [] { return BrandText::body(13, surfaceInk(), 600); }));
        panel->addLayout(portColumn);
        cardColumn->addLayout(panel);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *allow = new BrandButton(
            QStringLiteral("Allow"), [this, connection] { m_provider.allowConnection(connection); },
            BrandButtonVariant::secondary, false);
        allow->setObjectName(QStringLiteral("allowButton"));
        buttons->addWidget(allow);
        auto *details = new BrandButton(
            QStringLiteral("Details"), [this, connection] { showConnectionDetails(connection); },
            BrandButtonVariant::primary, false);
        details->setObjectName(QStringLiteral("detailsButton"));
        buttons->addWidget(details);
        cardColumn->addLayout(buttons);
        column->addWidget(card(inner, QStringLiteral("alert")));
    }
    column->addStretch(1);
    return scrolling(content);
}

QWidget *NetworkFirewallScreen::buildRules()
{
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    auto *quick = new QHBoxLayout;
    quick->setSpacing(Space::sm);
    const struct {
        QString label;
        QString icon;
        RuleType type;
        QString name;
    } quickButtons[] = {{QStringLiteral("Block Domain"), QStringLiteral("globus"), RuleType::domain,
                         QStringLiteral("blockDomainButton")},
                        {QStringLiteral("Block IP"), QStringLiteral("monitor"), RuleType::ip,
                         QStringLiteral("blockIpButton")}};
    for (const auto &button : quickButtons) {
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(themedIcon(button.icon, 20, &AppColors::accentInk));
        row->addWidget(oneLine(button.label, [] {
            return BrandText::title({AppColors::accentInk(), 14, 700});
        }));
        row->addStretch(1);
        const RuleType type = button.type;
        quick->addWidget(plainCard(inner, QMargins(12, 12, 12, 12), button.name,
                                   [this, type] { showAddBlockSheet(type); }),
                         1);
    }
    column->addLayout(quick);
    const bool enforced = m_provider.enforcesRules();
    if (!enforced) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("firewallEngineState"));
        view->showUnavailable(m_provider.engineState().reason,
                              QStringLiteral("Rules are kept but not enforced"));
        column->addWidget(card(view, QStringLiteral("firewallEngineCard")));
    }

    const QList<FirewallRule> &rules = m_provider.rules();
    if (rules.isEmpty()) {
        column->addWidget(emptyState(QStringLiteral("filter"), QStringLiteral("No Custom Rules"),
                                     QStringLiteral("Add rules to block specific domains or IPs")),
                          1);
        return scrolling(content);
    }
    for (const FirewallRule &rule : rules) {
        const bool block = rule.action == RuleAction::block;
        const auto ink = block ? std::function<QColor()>(&AppColors::errorInk)
                               : std::function<QColor()>(&AppColors::accentInk);
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md);
        row->addWidget(
            tileBadge(block ? QStringLiteral("forbidden") : QStringLiteral("check_circle"), 40, 10, 20, ink));
        auto *texts = new QVBoxLayout;
        texts->addWidget(oneLine(rule.name, [] { return BrandText::title({surfaceInk(), 15, 700}); }));
        texts->addWidget(oneLine(displayLabel(rule.type) + QStringLiteral(" · ") + rule.pattern,
                                 [] { return BrandText::body(12, mutedInk()); }));
        row->addLayout(texts, 1);
        if (!enforced) {
            auto *state = oneLine(QStringLiteral("Not enforced"),
                                  [] { return BrandText::body(12, AppColors::amberInk(), 600); });
            state->setObjectName(QStringLiteral("ruleNotEnforced"));
            row->addWidget(state);
        }
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("ruleSwitch"));
        toggle->setChecked(rule.isEnabled);
        const QString id = rule.id;
        connect(toggle, &SettingsSwitch::toggled, this, [this, id](bool on) {
            QTimer::singleShot(0, this, [this, id, on] { m_provider.toggleRule(id, on); });
        });
        row->addWidget(toggle);
        auto *remove =
            new IconButton(QStringLiteral("trash_bin_minimalistic"), 20, &AppColors::errorInk, [this, id] {
                QTimer::singleShot(0, this, [this, id] { m_provider.removeRule(id); });
            });
        remove->setObjectName(QStringLiteral("removeRule"));
        remove->setToolTip(QStringLiteral("Remove rule"));
        row->addWidget(remove);
        column->addWidget(card(inner, QStringLiteral("rule_") + rule.id));
    }
    column->addStretch(1);
    return scrolling(content);
}

QWidget *NetworkFirewallScreen::buildApps()
{
    QList<AppNetworkProfile> profiles = m_provider.appProfiles();
    if (profiles.isEmpty())
        return emptyState(QStringLiteral("smartphone"), QStringLiteral("No App Data"),
                          QStringLiteral("App network profiles will appear here"));
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const AppNetworkProfile &a, const AppNetworkProfile &b) {
                         return a.totalConnections > b.totalConnections;
                     });
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    for (const AppNetworkProfile &profile : profiles) {
        const auto ink = profile.isAllowed ? std::function<QColor()>([] { return kLime; })
                                           : std::function<QColor()>([] { return kRed; });
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md);
        row->addWidget(tileBadge(QStringLiteral("smartphone"), 40, 10, 20, ink));
        auto *texts = new QVBoxLayout;
        texts->addWidget(oneLine(profile.appName, [] { return BrandText::title({surfaceInk(), 15, 700}); }));
        auto *counts = new QHBoxLayout;
        counts->addWidget(oneLine(QString::number(profile.totalConnections) + QStringLiteral(" connections"),
                                  [] { return BrandText::body(12, mutedInk()); }));
        if (profile.blockedConnections > 0)
            counts->addWidget(
                oneLine(QString::number(profile.blockedConnections) + QStringLiteral(" blocked"),
                        [] { return BrandText::body(12, AppColors::errorInk()); }));
        counts->addStretch(1);
        texts->addLayout(counts);
        row->addLayout(texts, 1);
        const AppNetworkProfile shown = profile;
        auto *menuButton = new IconButton(QStringLiteral("menu_dots"), 20, &mutedInk, {});
        menuButton->setObjectName(QStringLiteral("appMenu_") + profile.appId);
        menuButton->setToolTip(QStringLiteral("App actions"));
        QPointer<IconButton> anchor(menuButton);
        menuButton->setOnTap([this, shown, anchor] {
            QMenu menu(this);
            if (shown.isAllowed)
                menu.addAction(QStringLiteral("Block App"), this,
                               [this, shown] { m_provider.blockApp(shown.appId); });
            else
                menu.addAction(QStringLiteral("Allow App"), this,
                               [this, shown] { m_provider.unblockApp(shown.appId); });
            menu.addAction(QStringLiteral("View Details"), this, [this, shown] { showAppDetails(shown); });
            menu.exec(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
        });
        row->addWidget(menuButton);
        column->addWidget(card(inner, QStringLiteral("app_") + profile.appId));
    }
    column->addStretch(1);
    return scrolling(content);
}

void NetworkFirewallScreen::showAddBlockSheet(RuleType type)
{
    QVBoxLayout *column = nullptr;
    QWidget *sheet = sheetColumn(QStringLiteral("Block ") + displayLabel(type), &column);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("blockField"));
    field->setPlaceholderText(type == RuleType::domain ? QStringLiteral("e.g., ads.example.com")
                                                       : QStringLiteral("e.g., 192.168.1.100"));
    field->setMinimumHeight(44);
    column->addWidget(field);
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
    auto *block = new BrandButton(QStringLiteral("Block"), submit, BrandButtonVariant::destructive, true);
    block->setObjectName(QStringLiteral("blockSubmit"));
    column->addWidget(block);
    // Enter in the field presses "Block".
    connect(field, &QLineEdit::returnPressed, sheet, submit);
    openSheet(sheet, std::nullopt, QStringLiteral("firewallAddBlock"));
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
}

void NetworkFirewallScreen::showConnectionDetails(const NetworkConnection &connection)
{
    QVBoxLayout *column = nullptr;
    QWidget *sheet = sheetColumn(QStringLiteral("Connection Details"), &column);
    column->addWidget(detailRow(QStringLiteral("App"), appLabel(connection)));
    column->addWidget(detailRow(QStringLiteral("Destination"), destination(connection)));
    column->addWidget(detailRow(QStringLiteral("Port"), QString::number(connection.remotePort)));
    column->addWidget(detailRow(QStringLiteral("Protocol"), displayLabel(connection.protocol)));
    column->addWidget(detailRow(QStringLiteral("Block Reason"),
                                connection.blockReason && *connection.blockReason != BlockReason::none
                                    ? displayLabel(*connection.blockReason)
                                    : QStringLiteral("Unknown")));
    if (connection.country)
        column->addWidget(detailRow(QStringLiteral("Country"), *connection.country));
    openSheet(sheet, std::nullopt, QStringLiteral("firewallConnectionDetails"));
}

void NetworkFirewallScreen::showAppDetails(const AppNetworkProfile &profile)
{
    QVBoxLayout *column = nullptr;
    QWidget *sheet = sheetColumn(profile.appName, &column);
    column->addWidget(oneLine(profile.appId, [] { return BrandText::body(12, mutedInk()); }));
    column->addWidget(
        detailRow(QStringLiteral("Total Connections"), QString::number(profile.totalConnections)));
    column->addWidget(detailRow(QStringLiteral("Blocked"), QString::number(profile.blockedConnections)));
    column->addWidget(detailRow(QStringLiteral("Data In"), formatBytes(profile.bytesIn)));
    column->addWidget(detailRow(QStringLiteral("Data Out"), formatBytes(profile.bytesOut)));
    column->addWidget(detailRow(QStringLiteral("Unique Domains"), QString::number(profile.domains.size())));
    column->addWidget(detailRow(QStringLiteral("Last Activity"),
                                formatTime(profile.lastActivity, Clock::instance().now())));
    if (!profile.domains.isEmpty()) {
        column->addWidget(text(QStringLiteral("Connected Domains"), [] {
            return BrandText::title({surfaceInk(), 15, 600});
        }));
        for (const QString &domain : profile.domains.mid(0, 10))
            column->addWidget(oneLine(domain, [] { return BrandText::body(13, mutedInk()); }));
    }
    openSheet(makePageScroll(sheet), 0.6, QStringLiteral("firewallAppDetails"));
}

} // namespace kav::app
