#include "screens/desktop/firewall_tab.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "screens/desktop/desktop_parts.h"
#include "widgets/settings/settings_widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>

#include <exception>

namespace kav::app {

namespace {

BrandButton *dialogButton(const QString &label, bool filled, std::function<void()> onPressed)
{
    return new BrandButton(label, std::move(onPressed),
                           filled ? BrandButtonVariant::primary : BrandButtonVariant::secondary, false);
}

// The dialog frame: title, body, and the buttons at the right; closes on Escape.
QWidget *dialogFrame(const QString &title, QWidget *body, const QList<BrandButton *> &buttons)
{
    QList<Item> actions{stretch()};
    for (BrandButton *button : buttons)
        actions << button;
    GlassContainer::Params params;
    params.padding = QMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    auto *frame = new GlassContainer(
        column(Gap::md, {text(title, TextRole::heading), body, row(Gap::sm, actions)}), params);
    frame->setMinimumWidth(340);
    frame->setMaximumWidth(520);
    return frame;
}

// Closes the route `inside` lies in with `value` (nothing for no answer).
void answer(QWidget *inside, RouteValue value)
{
    if (Navigator *navigator = Navigator::of(inside))
        navigator->pop(std::move(value));
}

// "Cancel" (no answer), "Disable" (off) and "Enable" (on).
QCoro::Task<std::optional<bool>> askOnOff(const QWidget *context, QString title, QString message)
{
    auto *body = text(message, TextRole::small, Ink::muted);
    QPointer<QWidget> inside(body);
    auto *cancel = dialogButton(QStringLiteral("Cancel"), false, [inside] { answer(inside, std::nullopt); });
    auto *disable =
        dialogButton(QStringLiteral("Disable"), false, [inside] { answer(inside, QVariant(false)); });
    auto *enable = dialogButton(QStringLiteral("Enable"), true, [inside] { answer(inside, QVariant(true)); });
    QWidget *frame = dialogFrame(title, body, {cancel, disable, enable});
    enable->setFocus();
    const RouteValue value = co_await showAppDialog(context, frame);
    if (!value)
        co_return std::nullopt;
    co_return value->toBool();
}

QComboBox *choice(const QString &name, const QStringList &items, const QStringList &values = {})
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(name);
    box->setFocusPolicy(Qt::StrongFocus);
    for (qsizetype i = 0; i < items.size(); ++i)
        box->addItem(items.at(i), values.isEmpty() ? items.at(i) : values.at(i));
    return box;
}

QLineEdit *entry(const QString &name, const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(placeholder);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// A gap above a section's header, as between the groups of a settings page.
QWidget *spacedHeader(const QString &title, QWidget *trailing = nullptr)
{
    return padded(sectionHeader(title, trailing), Insets{Gap::none, Gap::md});
}

} // namespace

FirewallTab::FirewallTab(HostFirewallProvider &firewall, QWidget *parent)
    : FeatureScreen(QStringLiteral("firewallTab"), parent), m_firewall(firewall)
{
    Column &page = setUpBody();
    auto *holder = new QWidget;
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    page.add(holder);
    page.addStretch();

    watch(m_firewall);
    followBrightness(this, [this] { requestRender(); });
    refresh();
}

// The whole list is drawn again in its order, so the Tab order follows what the user sees; the
// control that had the keyboard focus gets it back. The list drawn before is deleted after the
// current event, since the click that caused the render may still run in it.
void FirewallTab::render()
{

    QList<Item> list{hostCard()};
    int enabled = 0;
    int blocking = 0;
    for (const ServerFirewallRule &rule : m_rules) {
        enabled += rule.enabled ? 1 : 0;
        blocking += rule.isBlock() ? 1 : 0;
    }
    list << padded(
        row(Gap::md, {fill(desktop_ui::counterTile(QStringLiteral("Server Rules"), enabled, Ink::secondary)),
                      fill(desktop_ui::counterTile(QStringLiteral("Blocking"), blocking, Ink::danger))}),
        Insets{Gap::none, Gap::md});
    list << spacedHeader(QStringLiteral("Quick Actions (local OS firewall)"));

    QPointer<FirewallTab> self(this);
    struct Quick {
        QString icon, title, subtitle, action;
    };
    const QList<Quick> quick{
        {QStringLiteral("forbidden"), QStringLiteral("Block All Incoming"),
         QStringLiteral("Block all incoming connections at the OS firewall"), QStringLiteral("block_all")},
        {QStringLiteral("eye_closed"), QStringLiteral("Stealth Mode"),
         QStringLiteral("No separate stealth toggle on this OS \u2014 enabled firewalls already drop probes"),
         QStringLiteral("stealth")},
        {QStringLiteral("settings"), QStringLiteral("Open System Firewall Settings"),
         QStringLiteral("Open the OS firewall configuration UI"), QStringLiteral("open_settings")}};
    for (const Quick &q : quick) {
        auto run = [self, action = q.action] {
            if (self)
                startDetached(self->runQuickFirewallAction(action), "FirewallTab.runQuickFirewallAction");
        };
        QWidget *arrow =
            iconButton(QStringLiteral("alt_arrow_right"), q.title, run, IconSize::large, Ink::faint);
        arrow->setObjectName(q.action);
        list << card(row(Gap::md, {iconTile(q.icon, argb(Palette::lime), IconSize::medium),
                                   fill(column(Gap::xxs, {text(q.title, TextRole::body),
                                                          text(q.subtitle, TextRole::caption, Ink::muted)})),
                                   arrow}),
                     Gap::lg, run);
    }

    QWidget *add = linkButton(QStringLiteral("Add Rule"), [self] {
        if (self)
            self->showAddRuleDialog();
    });
    add->setObjectName(QStringLiteral("addRule"));
    list << spacedHeader(
        QStringLiteral("Server-Side Rules (Kavandor Lab)"),
        row(Gap::xs, {icon(QStringLiteral("add_circle"), IconSize::small, Ink::accent), add}));

    if (!m_rules.isEmpty()) {
        for (qsizetype i = 0; i < m_rules.size(); ++i)
            list << ruleCard(m_rules.at(i), int(i));
    } else if (m_isLoading) {
        auto *loading = new StateView;
        loading->showLoading();
        list << loading;
    } else {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("shield_network"), QStringLiteral("No Server-Side Rules"),
                         QStringLiteral("Rules added here are enforced on the Kavandor Lab host, not "
                                        "on this device."));
        list << empty;
    }

    m_content = desktop_ui::replaceContent(m_holder, m_content, column(Gap::md, list));
}

void FirewallTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // One load serves the first show, also when the desktop screen started it before.
    if (!m_started)
        startDetached(loadData(), "FirewallTab.loadData");
}

QCoro::Task<> FirewallTab::loadData()
{
    const std::optional<QString> failure = co_await loadDataReportingFailure();
    Q_UNUSED(failure) // logged by the load
}

QCoro::Task<std::optional<QString>> FirewallTab::loadDataReportingFailure()
{
    QPointer<FirewallTab> self(this);
    QPointer<HostFirewallProvider> firewall(&m_firewall);
    m_started = true;
    m_isLoading = true;
    refresh();
    startDetached(
        [](QPointer<HostFirewallProvider> provider) -> QCoro::Task<> {
            if (provider)
                co_await provider->refreshHostFirewallStatus();
            if (provider)
                co_await provider->refreshFirewallEnforcementStatus();
        }(firewall),
        "FirewallTab.refreshFirewall");
    HostFirewallProvider::ServerRuleList list;
    // (not in a conditional expression: GCC 12 miscompiles a co_await there)
    if (firewall)
        list = co_await firewall->fetchServerRules();
    const std::optional<QString> failure = list.failure;
    if (!self)
        co_return failure;
    m_rules = list.rules;
    m_isLoading = false;
    refresh();
    co_return failure;
}

QWidget *FirewallTab::hostCard()
{
    const auto &status = m_firewall.hostFirewallStatus();
    QString icon = QStringLiteral("shield");
    QColor iconColor = mutedInk();
    QString stateText = QStringLiteral("Reading firewall state\u2026");
    Ink textInk = Ink::muted;
    bool withSwitch = false;
    bool unavailable = false;
    if (status) {
        stateText = status->detail;
        switch (status->state) {
        case HostFirewallState::enabled:
            icon = QStringLiteral("shield_check");
            iconColor = argb(Palette::lime);
            textInk = Ink::accent;
            withSwitch = true;
            break;
        case HostFirewallState::disabled:
            iconColor = argb(Palette::coralRed);
            textInk = Ink::danger;
            withSwitch = true;
            break;
        case HostFirewallState::unknown:
            icon = QStringLiteral("danger_triangle");
            iconColor = argb(Palette::pink);
            textInk = Ink::secondary;
            break;
        case HostFirewallState::unavailable:
            icon = QStringLiteral("danger_circle");
            unavailable = true;
            break;
        }
    }
    QPointer<FirewallTab> self(this);
    QWidget *trailing = nullptr;
    if (withSwitch) {
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("hostFirewallSwitch"));
        toggle->setAccessibleName(QStringLiteral("Windows Firewall"));
        toggle->setChecked(status->state == HostFirewallState::enabled);
        connect(toggle, &SettingsSwitch::clicked, this, [self](bool on) {
            if (self)
                startDetached(self->toggleHostFirewall(on), "FirewallTab.toggleHostFirewall");
        });
        trailing = toggle;
    } else {
        trailing = iconButton(QStringLiteral("refresh"), QStringLiteral("Re-read firewall state"), [self] {
            if (self)
                self->act(
                    self->m_firewall,
                    [](HostFirewallProvider &firewall) { return firewall.refreshHostFirewallStatus(); },
                    "HostFirewallProvider.refreshHostFirewallStatus");
        });
        trailing->setObjectName(QStringLiteral("refreshHostFirewall"));
    }
    // Where the tool cannot run there is no state to show: the state view says why.
    QList<Item> heading{text(QStringLiteral("Windows Firewall"), TextRole::title)};
    QWidget *state = nullptr;
    if (unavailable) {
        auto *view = new StateView;
        view->showUnavailable(status->detail);
        state = view;
    } else {
        state = text(stateText, TextRole::label, textInk);
        heading << state;
    }
    state->setObjectName(QStringLiteral("hostFirewallState"));
    QList<Item> items{row(
        Gap::md, {iconTile(icon, iconColor, IconSize::medium), fill(column(Gap::xxs, heading)), trailing})};
    if (unavailable)
        items << state;
    if (status)
        items << text(QStringLiteral("Source: ") + status->source, TextRole::mono, Ink::faint);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, AppColors::withOpacity(mutedInk(), 0.15));
    divider->setPalette(palette);
    items << divider << enforcementSection();
    GlassCard::Params params;
    params.padding = QMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    params.margin = QMargins();
    params.tintColor = AppColors::withOpacity(iconColor, 0.12);
    return new GlassCard(column(Gap::md, items), params);
}

QWidget *FirewallTab::enforcementSection()
{
    const auto &status = m_firewall.firewallEnforcementStatus();
    QString icon = QStringLiteral("shield");
    QColor iconColor = mutedInk();
    QString stateText = QStringLiteral("Checking malicious-IP enforcement\u2026");
    Ink textInk = Ink::muted;
    bool withSwitch = true;
    bool on = false;
    if (status) {
        stateText = status->detail;
        switch (status->state) {
        case FirewallEnforcementState::enforcing:
            icon = QStringLiteral("shield_check");
            iconColor = argb(Palette::lime);
            textInk = Ink::accent;
            on = true;
            break;
        case FirewallEnforcementState::notEnforcing:
            if (status->failed) {
                icon = QStringLiteral("danger_triangle");
                iconColor = argb(Palette::coralRed);
                textInk = Ink::danger;
            }
            break;
        case FirewallEnforcementState::needsElevation:
            icon = QStringLiteral("danger_triangle");
            iconColor = argb(Palette::pink);
            textInk = Ink::secondary;
            stateText = QStringLiteral("Administrator privileges required. ") + status->detail;
            break;
        case FirewallEnforcementState::unavailable:
            icon = QStringLiteral("danger_circle");
            withSwitch = false;
            break;
        }
    }
    QWidget *trailing = nullptr;
    if (m_firewall.isFirewallEnforcementBusy()) {
        trailing = new Spinner(iconPx(IconSize::medium), 2);
        trailing->setObjectName(QStringLiteral("enforcementBusy"));
    } else if (withSwitch) {
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("enforcementSwitch"));
        toggle->setAccessibleName(QStringLiteral("Block Malicious IPs (threat intel)"));
        toggle->setChecked(on);
        QPointer<FirewallTab> self(this);
        connect(toggle, &SettingsSwitch::clicked, this, [self](bool value) {
            if (self)
                startDetached(self->toggleFirewallEnforcement(value),
                              "FirewallTab.toggleFirewallEnforcement");
        });
        trailing = toggle;
    }
    // Where the rule set cannot exist there is no switch: the state view says why.
    const bool unavailable = status && status->state == FirewallEnforcementState::unavailable;
    QWidget *title = text(QStringLiteral("Block Malicious IPs (threat intel)"), TextRole::strong);
    QList<Item> items;
    if (unavailable) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("enforcementState"));
        view->showUnavailable(status->detail);
        items << row(Gap::md, {iconTile(icon, iconColor, IconSize::medium), fill(title)}) << view;
    } else {
        QWidget *state = text(stateText, TextRole::label, textInk);
        state->setObjectName(QStringLiteral("enforcementState"));
        QList<Item> heading{iconTile(icon, iconColor, IconSize::medium),
                            fill(column(Gap::xxs, {title, state}))};
        if (trailing)
            heading << trailing;
        items << row(Gap::md, heading);
    }
    items << text(QStringLiteral("OS packet-filter DROP rules for the critical malicious IPs in your threat "
                                 "feed. Blocks IP addresses, not domains."),
                  TextRole::caption, Ink::faint);
    if (status && status->ipCount > 0)
        items << text(QStringLiteral("Source: ") + status->source, TextRole::mono, Ink::faint);
    return column(Gap::xs, items);
}

QWidget *FirewallTab::ruleCard(const ServerFirewallRule &rule, int index)
{
    const bool block = rule.isBlock();
    const QColor color = block ? argb(Palette::coralRed) : argb(Palette::lime);
    QList<Item> badges{badge(rule.action, color), badge(rule.direction, argb(Palette::lime)),
                       badge(rule.protocol, mutedInk())};
    if (!rule.enabled)
        badges << badge(QStringLiteral("Disabled"), mutedInk());
    badges << stretch();
    QPointer<FirewallTab> self(this);
    QWidget *remove = iconButton(
        QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Delete rule"),
        [self, rule] {
            if (self)
                startDetached(self->deleteServerFirewallRule(rule), "FirewallTab.deleteServerFirewallRule");
        },
        IconSize::medium, Ink::danger);
    remove->setObjectName(QStringLiteral("deleteRule%1").arg(index));
    return card(
        row(Gap::md, {iconTile(block ? QStringLiteral("forbidden") : QStringLiteral("check_circle"), color,
                               IconSize::medium),
                      fill(column(Gap::xs, {text(rule.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                                            row(Gap::xs, badges),
                                            text(rule.detailLine(), TextRole::caption, Ink::muted)})),
                      remove}));
}

void FirewallTab::showMessage(const QString &text, const QColor &background, int seconds)
{
    m_lastMessage = text;
    m_lastColor = background;
    showSnackBar(this, text, background, std::chrono::seconds(seconds),
                 AppColors::resultSnackBarTextColor(background));
    emit messageShown(text, background);
}

QColor FirewallTab::actionMessageColor(const FirewallActionResult &result)
{
    if (result.success)
        return argb(Palette::lime);
    if (result.cancelled || result.unsupported)
        return argb(Palette::pink);
    return argb(Palette::coralRed);
}

QColor FirewallTab::enforcementMessageColor(bool turningOn, const FirewallEnforcementStatus &status)
{
    if (status.state == FirewallEnforcementState::enforcing ||
        (!turningOn && status.state == FirewallEnforcementState::notEnforcing && !status.failed))
        return argb(Palette::lime);
    if (status.state == FirewallEnforcementState::needsElevation ||
        status.state == FirewallEnforcementState::unavailable)
        return argb(Palette::pink);
    return argb(Palette::coralRed);
}

QCoro::Task<> FirewallTab::toggleHostFirewall(bool enabled)
{
    QPointer<FirewallTab> self(this);
    const FirewallActionResult result = co_await m_firewall.setHostFirewallEnabled(enabled);
    if (!self)
        co_return;
    if (result.success)
        showMessage(QStringLiteral("Firewall ") +
                        (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")),
                    argb(Palette::lime));
    else
        showMessage(result.message, result.cancelled ? argb(Palette::pink) : argb(Palette::coralRed));
}

QCoro::Task<> FirewallTab::toggleFirewallEnforcement(bool enabled)
{
    QPointer<FirewallTab> self(this);
    // Not offered where the rule set cannot exist (also when the switch was used before the state
    // was read): the state turns unavailable with the reason, and nothing is asked or fetched.
    if (!m_firewall.firewallEnforcementAvailable()) {
        const FirewallEnforcementStatus status = *m_firewall.firewallEnforcementStatus();
        showMessage(status.detail, enforcementMessageColor(enabled, status), 6);
        co_return;
    }
    if (enabled) {
        ConfirmSheetArgs args;
        args.title = QStringLiteral("Block Malicious IPs");
        args.message = QStringLiteral(
            "Kavandor will install OS firewall rules that drop all traffic to and from the critical "
            "malicious IP "
            "addresses in your threat intelligence feed. This modifies the system firewall and requires "
            "administrator privileges \u2014 you will be asked to authorize it.");
        args.confirmLabel = QStringLiteral("Enable Blocking");
        args.destructive = false;
        const bool confirmed = co_await showConfirmSheet(this, args);
        if (!self)
            co_return;
        if (!confirmed) {
            refresh(); // the switch goes back to the state shown before
            co_return;
        }
    }
    FirewallEnforcementStatus status;
    if (enabled)
        status = co_await m_firewall.enableFirewallEnforcement();
    else
        status = co_await m_firewall.disableFirewallEnforcement();
    if (!self)
        co_return;
    showMessage(status.detail, enforcementMessageColor(enabled, status), 6);
}

QCoro::Task<> FirewallTab::runQuickFirewallAction(QString action)
{
    QPointer<FirewallTab> self(this);
    if (action == QStringLiteral("open_settings")) {
        const FirewallActionResult result = co_await m_firewall.openSystemFirewallSettings();
        if (self)
            showMessage(result.message, result.success ? argb(Palette::lime) : argb(Palette::coralRed));
        co_return;
    }
    const bool blockAll = action == QStringLiteral("block_all");
    const QString title = blockAll ? QStringLiteral("Block All Incoming") : QStringLiteral("Stealth Mode");
    const QString message =
        blockAll
            ? QStringLiteral(
                  "This changes the OS firewall policy to block all incoming connections. You may be "
                  "asked for administrator credentials.")
            : QStringLiteral("This makes the device ignore unsolicited network probes. You may be asked for "
                             "administrator credentials.");
    const std::optional<bool> choice = co_await askOnOff(this, title, message);
    if (!self || !choice)
        co_return;
    // One await per statement: GCC 12 destroys the result twice when the awaits sit in a conditional
    // expression.
    FirewallActionResult result;
    if (blockAll)
        result = co_await m_firewall.setBlockAllIncoming(*choice);
    else
        result = co_await m_firewall.setStealthMode(*choice);
    if (!self)
        co_return;
    if (result.success)
        showMessage(title + u' ' + (*choice ? QStringLiteral("enabled") : QStringLiteral("disabled")),
                    argb(Palette::lime), 5);
    else
        showMessage(result.message, actionMessageColor(result), 5);
}

QCoro::Task<> FirewallTab::deleteServerFirewallRule(ServerFirewallRule rule)
{
    QPointer<FirewallTab> self(this);
    std::exception_ptr failure;
    try {
        co_await m_firewall.deleteServerRule(rule.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showMessage(QStringLiteral("Failed to delete rule: ") + errorText(failure), argb(Palette::coralRed));
        co_return;
    }
    if (const qsizetype index = m_rules.indexOf(rule); index >= 0)
        m_rules.removeAt(index);
    refresh();
    showMessage(QStringLiteral("Rule \"%1\" deleted from the server").arg(rule.name), argb(Palette::lime));
}

QCoro::Task<> FirewallTab::submitFirewallRule(ServerFirewallRuleDraft draft)
{
    QPointer<FirewallTab> self(this);
    if (draft.target == QStringLiteral("server")) {
        std::exception_ptr failure;
        QList<ServerFirewallRule> rules;
        try {
            rules = co_await m_firewall.addServerRule(draft);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            showMessage(QStringLiteral("Failed to add server rule: ") + errorText(failure),
                        argb(Palette::coralRed));
            co_return;
        }
        m_rules = rules;
        refresh();
        showMessage(QStringLiteral("Rule \"%1\" added on the Kavandor server").arg(draft.name),
                    argb(Palette::lime));
        co_return;
    }
    LocalFirewallRule rule;
    rule.action = draft.action.toLower();
    rule.direction = draft.direction.toLower();
    rule.name = draft.name;
    rule.protocol =
        draft.protocol == QStringLiteral("Any") ? QStringLiteral("any") : draft.protocol.toLower();
    if (!draft.port.isEmpty())
        rule.port = draft.port;
    if (!draft.remoteAddress.isEmpty())
        rule.remoteIp = draft.remoteAddress;
    const FirewallActionResult result = co_await m_firewall.addLocalFirewallRule(rule);
    if (!self)
        co_return;
    if (result.success)
        showMessage(QStringLiteral("Local firewall rule \"%1\" created on this device").arg(draft.name),
                    argb(Palette::lime), 5);
    else
        showMessage(result.message, actionMessageColor(result), 5);
}

void FirewallTab::showAddRuleDialog()
{
    auto *form = new QWidget;
    auto *layout = new QFormLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *target = choice(
        QStringLiteral("Apply to"),
        {QStringLiteral("This device (local OS firewall)"), QStringLiteral("Kavandor server (backend host)")},
        {QStringLiteral("local"), QStringLiteral("server")});
    auto *name = entry(QStringLiteral("ruleName"), QStringLiteral("Rule Name"));
    auto *action = choice(QStringLiteral("Action"), {QStringLiteral("Allow"), QStringLiteral("Block")});
    action->setCurrentIndex(1);
    auto *direction =
        choice(QStringLiteral("Direction"), {QStringLiteral("Inbound"), QStringLiteral("Outbound")});
    auto *protocol = choice(QStringLiteral("Protocol"),
                            {QStringLiteral("TCP"), QStringLiteral("UDP"), QStringLiteral("Any")});
    auto *port = entry(QStringLiteral("rulePort"), QStringLiteral("Port (optional)"));
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *remote = entry(QStringLiteral("ruleRemote"), QStringLiteral("Remote address / CIDR (optional)"));
    layout->addRow(QStringLiteral("Apply to"), target);
    layout->addRow(QStringLiteral("Rule Name"), name);
    layout->addRow(QStringLiteral("Action"), action);
    layout->addRow(QStringLiteral("Direction"), direction);
    layout->addRow(QStringLiteral("Protocol"), protocol);
    layout->addRow(QStringLiteral("Port"), port);
    layout->addRow(QStringLiteral("Remote"), remote);

    QPointer<QWidget> inside(form);
    auto submit = [=] {
        if (name->text().isEmpty())
            return; // a name is needed; the dialog stays open
        QVariantMap values;
        values.insert(QStringLiteral("target"), target->currentData());
        values.insert(QStringLiteral("action"), action->currentData());
        values.insert(QStringLiteral("direction"), direction->currentData());
        values.insert(QStringLiteral("protocol"), protocol->currentData());
        values.insert(QStringLiteral("name"), name->text());
        values.insert(QStringLiteral("port"), port->text().trimmed());
        values.insert(QStringLiteral("remote"), remote->text().trimmed());
        answer(inside, QVariant(values));
    };
    auto *cancel = dialogButton(QStringLiteral("Cancel"), false, [inside] { answer(inside, std::nullopt); });
    auto *add = dialogButton(QStringLiteral("Add"), true, submit);
    add->setObjectName(QStringLiteral("addRuleConfirm"));
    QWidget *frame = dialogFrame(QStringLiteral("Add Firewall Rule"), form, {cancel, add});
    frame->setObjectName(QStringLiteral("addRuleDialog"));
    connect(name, &QLineEdit::returnPressed, frame, submit);
    name->setFocus();

    QPointer<FirewallTab> self(this);
    startDetached(
        [](QPointer<FirewallTab> tab, QWidget *dialog) -> QCoro::Task<> {
            if (!tab) {
                delete dialog;
                co_return;
            }
            const RouteValue value = co_await showAppDialog(tab, dialog, QStringLiteral("addFirewallRule"));
            if (!tab || !value)
                co_return;
            const QVariantMap values = value->toMap();
            ServerFirewallRuleDraft draft;
            draft.target = values.value(QStringLiteral("target")).toString();
            draft.action = values.value(QStringLiteral("action")).toString();
            draft.direction = values.value(QStringLiteral("direction")).toString();
            draft.protocol = values.value(QStringLiteral("protocol")).toString();
            draft.name = values.value(QStringLiteral("name")).toString();
            draft.port = values.value(QStringLiteral("port")).toString();
            draft.remoteAddress = values.value(QStringLiteral("remote")).toString();
            startDetached(tab->submitFirewallRule(draft), "FirewallTab.submitFirewallRule");
        }(self, frame),
        "FirewallTab.showAddRuleDialog");
    // Opening the dialog focuses its route; the typing starts in the rule name.
    QTimer::singleShot(0, name, [name] { name->setFocus(Qt::OtherFocusReason); });
}

} // namespace kav::app
