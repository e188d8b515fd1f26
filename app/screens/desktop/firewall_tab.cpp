#include "screens/desktop/firewall_tab.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/kit.h"
#include "screens/desktop/desktop_parts.h"
#include "widgets/settings/settings_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include <exception>

namespace kav::app {

using namespace desktop_ui;

namespace {

QPushButton *dialogButton(const QString &label, bool filled)
{
    auto *button = new QPushButton(label);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    if (filled)
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: #C6FF3D; color: #08080A; border: none; "
                           "border-radius: 10px; padding: 0 18px; font-weight: 600; }"
                           "QPushButton:focus { border: 2px solid #08080A; }"));
    pressOnEnter(button);
    return button;
}

// The dialog frame: title, body, and the buttons at the right; closes on Escape.
QWidget *dialogFrame(const QString &title, QWidget *body, const QList<QPushButton *> &buttons)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(text(title, BrandText::heading(18)));
    layout->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    for (QPushButton *button : buttons)
        actions->addWidget(button);
    layout->addLayout(actions);
    GlassContainer::Params params;
    params.padding = {20, 20, 20, 20};
    auto *frame = new GlassContainer(content, params);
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
    auto *cancel = dialogButton(QStringLiteral("Cancel"), false);
    auto *disable = dialogButton(QStringLiteral("Disable"), false);
    auto *enable = dialogButton(QStringLiteral("Enable"), true);
    QWidget *frame = dialogFrame(title, text(message, muted(13), true), {cancel, disable, enable});
    QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { answer(frame, std::nullopt); });
    QObject::connect(disable, &QPushButton::clicked, frame, [frame] { answer(frame, QVariant(false)); });
    QObject::connect(enable, &QPushButton::clicked, frame, [frame] { answer(frame, QVariant(true)); });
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

QLineEdit *field(const QString &name, const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(placeholder);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

FirewallTab::FirewallTab(HostFirewallProvider &firewall, QWidget *parent)
    : QWidget(parent), m_firewall(firewall)
{
    setObjectName(QStringLiteral("firewallTab"));
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makePageScroll(content, QMargins(16, 12, 16, 96)));

    connect(&m_firewall, &HostFirewallProvider::changed, this, &FirewallTab::rebuild);
    followBrightness(this, [this] { rebuild(); });
}

// The whole list is drawn again in its order, so the Tab order follows what the user sees; the
// control that had the keyboard focus gets it back.
void FirewallTab::rebuild()
{
    QString focused;
    if (QWidget *current = QApplication::focusWidget(); current && isAncestorOf(current))
        focused = current->objectName();
    clearLayout(m_list);

    m_list->addWidget(hostCard());
    m_list->addSpacing(24);
    int enabled = 0;
    int blocking = 0;
    for (const ServerFirewallRule &rule : m_rules) {
        enabled += rule.enabled ? 1 : 0;
        blocking += rule.isBlock() ? 1 : 0;
    }
    auto *stats = new QWidget;
    auto *statsRow = new QHBoxLayout(stats);
    statsRow->setContentsMargins(0, 0, 0, 0);
    statsRow->setSpacing(12);
    statsRow->addWidget(statCard(QStringLiteral("Server Rules"), enabled, AppColors::secondaryInk()), 1);
    statsRow->addWidget(statCard(QStringLiteral("Blocking"), blocking, AppColors::errorInk()), 1);
    m_list->addWidget(stats);
    m_list->addSpacing(24);
    m_list->addWidget(new GlassSectionHeader(QStringLiteral("Quick Actions (local OS firewall)")));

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
        auto *arrow = iconButton(QStringLiteral("alt_arrow_right"), q.title,
                                 AppColors::withOpacity(mutedInk(), 0.7), 24, run);
        arrow->setObjectName(q.action);
        auto *body = row({iconTile(q.icon, argb(Palette::lime)),
                          column({text(q.title, BrandText::body(14, surfaceInk(), 500)),
                                  text(q.subtitle, muted(11), true)}),
                          arrow},
                         1);
        m_list->addWidget(card(body, std::nullopt, true, run));
    }

    m_list->addSpacing(24);
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("addRule"));
    add->setText(QStringLiteral("Add Rule"));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    add->setIcon(QIcon(IconSet::pixmap(QStringLiteral("add_circle"), 18, AppColors::accentInk(), 2.0)));
    add->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(AppColors::accentInk().name()));
    add->setFocusPolicy(Qt::StrongFocus);
    add->setCursor(Qt::PointingHandCursor);
    pressOnEnter(add);
    connect(add, &QToolButton::clicked, this, &FirewallTab::showAddRuleDialog);
    m_list->addWidget(
        row({new GlassSectionHeader(QStringLiteral("Server-Side Rules (Kavandor Lab)")), add}, 0));

    // Nothing stands here while a load runs and the list is empty.
    if (!m_rules.isEmpty() || m_isLoading) {
        for (qsizetype i = 0; i < m_rules.size(); ++i)
            m_list->addWidget(ruleCard(m_rules.at(i), int(i)));
    } else {
        m_list->addWidget(
            emptyState(QStringLiteral("No Server-Side Rules"),
                       QStringLiteral("Rules added here are enforced on the Kavandor Lab host, not "
                                      "on this device."),
                       QStringLiteral("shield_network")));
    }
    m_list->addStretch(1);
    showNewItems(m_list);
    if (!focused.isEmpty())
        if (auto *again = findChild<QWidget *>(focused))
            again->setFocus();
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
    rebuild();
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
    rebuild();
    co_return failure;
}

QWidget *FirewallTab::hostCard()
{
    const auto &status = m_firewall.hostFirewallStatus();
    const QColor mutedColor = mutedInk();
    QString icon = QStringLiteral("shield");
    QColor iconColor = mutedColor;
    QString stateText = QStringLiteral("Reading firewall state\u2026");
    QColor textColor = mutedColor;
    bool withSwitch = false;
    if (status) {
        stateText = status->detail;
        switch (status->state) {
        case HostFirewallState::enabled:
            icon = QStringLiteral("shield_check");
            iconColor = argb(Palette::lime);
            textColor = AppColors::accentInk();
            withSwitch = true;
            break;
        case HostFirewallState::disabled:
            iconColor = argb(Palette::coralRed);
            textColor = AppColors::errorInk();
            withSwitch = true;
            break;
        case HostFirewallState::unknown:
            icon = QStringLiteral("danger_triangle");
            iconColor = argb(Palette::pink);
            textColor = AppColors::secondaryInk();
            break;
        case HostFirewallState::unavailable:
            icon = QStringLiteral("danger_circle");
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
        pressOnEnter(toggle);
        connect(toggle, &SettingsSwitch::clicked, this, [self](bool on) {
            if (self)
                startDetached(self->toggleHostFirewall(on), "FirewallTab.toggleHostFirewall");
        });
        trailing = toggle;
    } else {
        trailing = iconButton(QStringLiteral("refresh"), QStringLiteral("Re-read firewall state"),
                              surfaceInk(), 20, [self] {
                                  if (self)
                                      startDetached(
                                          [](QPointer<FirewallTab> tab) -> QCoro::Task<> {
                                              if (tab)
                                                  co_await tab->m_firewall.refreshHostFirewallStatus();
                                          }(self),
                                          "FirewallTab.refreshHostFirewallStatus");
                              });
        trailing->setObjectName(QStringLiteral("refreshHostFirewall"));
    }
    auto *state = text(stateText, BrandText::body(12, textColor), true);
    state->setObjectName(QStringLiteral("hostFirewallState"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(row(
        {iconTile(icon, iconColor),
         column({text(QStringLiteral("Windows Firewall"), BrandText::body(15, surfaceInk(), 700)), state}),
         trailing},
        1));
    if (status) {
        layout->addSpacing(8);
        layout->addWidget(text(QStringLiteral("Source: ") + status->source,
                               BrandText::mono(10, AppColors::withOpacity(mutedColor, 0.7)), true));
    }
    layout->addSpacing(14);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, AppColors::withOpacity(mutedColor, 0.15));
    divider->setPalette(palette);
    layout->addWidget(divider);
    layout->addSpacing(14);
    layout->addWidget(enforcementSection());
    return card(body, AppColors::withOpacity(iconColor, 0.12), false);
}

QWidget *FirewallTab::enforcementSection()
{
    const auto &status = m_firewall.firewallEnforcementStatus();
    const QColor mutedColor = mutedInk();
    QString icon = QStringLiteral("shield");
    QColor iconColor = mutedColor;
    QString stateText = QStringLiteral("Checking malicious-IP enforcement\u2026");
    QColor textColor = mutedColor;
    bool withSwitch = true;
    bool on = false;
    if (status) {
        stateText = status->detail;
        switch (status->state) {
        case FirewallEnforcementState::enforcing:
            icon = QStringLiteral("shield_check");
            iconColor = argb(Palette::lime);
            textColor = AppColors::accentInk();
            on = true;
            break;
        case FirewallEnforcementState::notEnforcing:
            if (status->failed) {
                icon = QStringLiteral("danger_triangle");
                iconColor = argb(Palette::coralRed);
                textColor = AppColors::errorInk();
            }
            break;
        case FirewallEnforcementState::needsElevation:
            icon = QStringLiteral("danger_triangle");
            iconColor = argb(Palette::pink);
            textColor = AppColors::secondaryInk();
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
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("enforcementBusy"));
        box->setFixedSize(40, 40);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(8, 10, 8, 10);
        inner->addWidget(busyIndicator(), 0, Qt::AlignCenter);
        trailing = box;
    } else if (withSwitch) {
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("enforcementSwitch"));
        toggle->setAccessibleName(QStringLiteral("Block Malicious IPs (threat intel)"));
        toggle->setChecked(on);
        pressOnEnter(toggle);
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
    QWidget *state = nullptr;
    if (unavailable) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("enforcementState"));
        view->showUnavailable(status->detail);
        state = view;
    } else {
        state = text(stateText, BrandText::body(12, textColor), true);
        state->setObjectName(QStringLiteral("enforcementState"));
    }
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title =
        text(QStringLiteral("Block Malicious IPs (threat intel)"), BrandText::body(14, surfaceInk(), 700));
    if (unavailable) {
        layout->addWidget(row({iconTile(icon, iconColor), title}, 1));
        layout->addWidget(state);
    } else {
        layout->addWidget(row({iconTile(icon, iconColor), column({title, state}), trailing}, 1));
    }
    layout->addSpacing(6);
    layout->addWidget(
        text(QStringLiteral("OS packet-filter DROP rules for the critical malicious IPs in your threat "
                            "feed. Blocks IP addresses, not domains."),
             muted(10, 0.7), true));
    if (status && status->ipCount > 0) {
        layout->addSpacing(4);
        layout->addWidget(text(QStringLiteral("Source: ") + status->source,
                               BrandText::mono(10, AppColors::withOpacity(mutedColor, 0.7)), true));
    }
    return section;
}

QWidget *FirewallTab::ruleCard(const ServerFirewallRule &rule, int index)
{
    const bool block = rule.isBlock();
    const QColor color = block ? argb(Palette::coralRed) : argb(Palette::lime);
    auto *name = text(rule.name, BrandText::body(14, surfaceInk(), 700));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(1);
    auto *badges = new QWidget;
    auto *badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(6);
    badgeRow->addWidget(new GlassBadge(rule.action, color));
    badgeRow->addWidget(new GlassBadge(rule.direction, argb(Palette::lime)));
    badgeRow->addWidget(new GlassBadge(rule.protocol, mutedInk()));
    if (!rule.enabled)
        badgeRow->addWidget(new GlassBadge(QStringLiteral("Disabled"), mutedInk()));
    badgeRow->addStretch(1);
    QPointer<FirewallTab> self(this);
    auto *remove = iconButton(QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Delete rule"),
                              AppColors::errorInk(), 20, [self, rule] {
                                  if (self)
                                      startDetached(self->deleteServerFirewallRule(rule),
                                                    "FirewallTab.deleteServerFirewallRule");
                              });
    remove->setObjectName(QStringLiteral("deleteRule%1").arg(index));
    auto *body = row({iconTile(block ? QStringLiteral("forbidden") : QStringLiteral("check_circle"), color),
                      column({name, badges, text(rule.detailLine(), muted(11), true)}, 4), remove},
                     1);
    return card(body);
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
            rebuild(); // the switch goes back to the state shown before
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
    rebuild();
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
        rebuild();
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
    auto *name = field(QStringLiteral("ruleName"), QStringLiteral("Rule Name"));
    auto *action = choice(QStringLiteral("Action"), {QStringLiteral("Allow"), QStringLiteral("Block")});
    action->setCurrentIndex(1);
    auto *direction =
        choice(QStringLiteral("Direction"), {QStringLiteral("Inbound"), QStringLiteral("Outbound")});
    auto *protocol = choice(QStringLiteral("Protocol"),
                            {QStringLiteral("TCP"), QStringLiteral("UDP"), QStringLiteral("Any")});
    auto *port = field(QStringLiteral("rulePort"), QStringLiteral("Port (optional)"));
    port->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *remote = field(QStringLiteral("ruleRemote"), QStringLiteral("Remote address / CIDR (optional)"));
    layout->addRow(QStringLiteral("Apply to"), target);
    layout->addRow(QStringLiteral("Rule Name"), name);
    layout->addRow(QStringLiteral("Action"), action);
    layout->addRow(QStringLiteral("Direction"), direction);
    layout->addRow(QStringLiteral("Protocol"), protocol);
    layout->addRow(QStringLiteral("Port"), port);
    layout->addRow(QStringLiteral("Remote"), remote);

    auto *cancel = dialogButton(QStringLiteral("Cancel"), false);
    auto *add = dialogButton(QStringLiteral("Add"), false);
    add->setObjectName(QStringLiteral("addRuleConfirm"));
    add->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(AppColors::accentInk().name()));
    QWidget *frame = dialogFrame(QStringLiteral("Add Firewall Rule"), form, {cancel, add});
    frame->setObjectName(QStringLiteral("addRuleDialog"));
    connect(cancel, &QPushButton::clicked, frame, [frame] { answer(frame, std::nullopt); });
    connect(add, &QPushButton::clicked, frame, [=] {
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
        answer(frame, QVariant(values));
    });
    connect(name, &QLineEdit::returnPressed, add, &QPushButton::click);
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
