#include "screens/shields/hidden_vpn_proxy_screen.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kav::app {
namespace {

std::function<QColor()> verdictInk(RerouteVerdict verdict)
{
    switch (verdict) {
    case RerouteVerdict::active:
        return &AppColors::amberInk;
    case RerouteVerdict::clear:
        return &AppColors::accentInk;
    case RerouteVerdict::inconclusive:
        return &AppColors::secondaryInk;
    case RerouteVerdict::unavailable:
        break;
    }
    return &mutedInk;
}

std::function<QColor()> verdictFill(RerouteVerdict verdict)
{
    switch (verdict) {
    case RerouteVerdict::active:
        return [] { return argb(Palette::amber); };
    case RerouteVerdict::clear:
        return [] { return argb(Palette::lime); };
    case RerouteVerdict::inconclusive:
        return [] { return argb(Palette::pink); };
    case RerouteVerdict::unavailable:
        break;
    }
    return &mutedInk;
}

std::function<QColor()> pillInk(TriState state)
{
    switch (state) {
    case TriState::yes:
        return &AppColors::amberInk;
    case TriState::no:
        return &AppColors::accentInk;
    case TriState::unknown:
        break;
    }
    return &mutedInk;
}

// A badge reading `text` in `ink`, following the brightness.
QWidget *stateBadge(const QString &text, const std::function<QColor()> &ink)
{
    auto *label = new GlassBadge(text, ink(), TypeSize::label);
    followBrightness(label, [label, ink] { label->setColor(ink()); });
    return label;
}

GlassCard *namedCard(const QList<Item> &items, const QString &name)
{
    GlassCard *box = card(column(Gap::sm, items));
    box->setObjectName(name);
    return box;
}

} // namespace

HiddenVpnProxyScreen::HiddenVpnProxyScreen(std::optional<VpnProxyDetector> detector, QWidget *parent)
    : FeatureScreen(QStringLiteral("hiddenVpnProxyScreen"), parent),
      m_detector(detector ? *detector
                          : VpnProxyDetector(VpnProxyDetector::currentPlatform(),
                                             VpnProxyDetector::processEnvironment()))
{
    setUpPage(QStringLiteral("Hidden VPN & proxy"));
    refresh();
    QTimer::singleShot(0, this, [this] { startDetached(check(), "HiddenVpnProxyScreen.check"); });
}

QString HiddenVpnProxyScreen::settingsHint()
{
    return QStringLiteral(
        "Open Settings → Network & internet → VPN & proxy, then disconnect anything you don’t "
        "recognise.");
}

QString HiddenVpnProxyScreen::headline(RerouteVerdict verdict)
{
    switch (verdict) {
    case RerouteVerdict::active:
        return QStringLiteral("A VPN or proxy is active");
    case RerouteVerdict::clear:
        return QStringLiteral("No hidden VPN or proxy");
    case RerouteVerdict::inconclusive:
        return QStringLiteral("No active VPN or proxy found");
    case RerouteVerdict::unavailable:
        break;
    }
    return QStringLiteral("Can’t check on this device");
}

QString HiddenVpnProxyScreen::icon(RerouteVerdict verdict)
{
    switch (verdict) {
    case RerouteVerdict::active:
        return QStringLiteral("route");
    case RerouteVerdict::clear:
        return QStringLiteral("shield_check");
    case RerouteVerdict::inconclusive:
        return QStringLiteral("shield_keyhole");
    case RerouteVerdict::unavailable:
        break;
    }
    return QStringLiteral("info_circle");
}

QString HiddenVpnProxyScreen::subline(const VpnProxyStatus &status)
{
    const QString label = status.deviceLabel.toLower();
    switch (status.verdict) {
    case RerouteVerdict::active: {
        QStringList what;
        if (status.tunnel == TriState::yes)
            what << QStringLiteral("a VPN tunnel");
        if (status.proxy == TriState::yes)
            what << QStringLiteral("a system proxy");
        QString hint;
        if (status.tunnel == TriState::yes) {
            if (status.nexwalInstalled() && status.otherVpnApps().isEmpty())
                hint = QStringLiteral(" This is most likely your Nexwal.");
            else if (!status.installedVpnApps.isEmpty())
                hint = QStringLiteral(" It’s likely one of your VPN apps.");
        }
        return QStringLiteral("Your internet traffic is going through ") +
               (what.isEmpty() ? QStringLiteral("a reroute") : what.join(QStringLiteral(" and "))) + u'.' +
               hint;
    }
    case RerouteVerdict::clear:
        return QStringLiteral("Nothing is sitting between ") + label +
               QStringLiteral(" and the internet right now.");
    case RerouteVerdict::inconclusive:
        return QStringLiteral("No active VPN or proxy was found, but some checks aren’t available on ") +
               label + QStringLiteral(" — see below.");
    case RerouteVerdict::unavailable:
        break;
    }
    return QStringLiteral("This check isn’t available on ") + label + u'.';
}

QString HiddenVpnProxyScreen::pillText(TriState state, const QString &yesText)
{
    switch (state) {
    case TriState::yes:
        return yesText;
    case TriState::no:
        return QStringLiteral("Not detected");
    case TriState::unknown:
        break;
    }
    return QStringLiteral("Can’t check here");
}

QCoro::Task<> HiddenVpnProxyScreen::check()
{
    QPointer<HiddenVpnProxyScreen> self(this);
    m_checking = true;
    requestRender();
    std::optional<VpnProxyStatus> status;
    try {
        status = co_await m_detector.detect();
    } catch (...) {
        // A malformed native reply: shown as a check that could not run.
        const QString reason = errorText(std::current_exception());
        VpnProxyStatus failed;
        failed.deviceLabel = QStringLiteral("This device");
        failed.limitations = {QStringLiteral("Hidden VPN & proxy detection isn’t available on this device.")};
        failed.error = reason;
        status = failed;
    }
    if (!self)
        co_return;
    m_status = status;
    m_checking = false;
    m_resultPending = true;
    requestRender();
}

QCoro::Task<> HiddenVpnProxyScreen::openVpnSettings()
{
    QPointer<HiddenVpnProxyScreen> self(this);
    const bool opened = co_await m_detector.openSystemVpnSettings();
    if (!self || opened)
        co_return;
    m_hint = true;
    requestRender();
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(settingsHint());
}

void HiddenVpnProxyScreen::render()
{
    m_resultPending = false;
    Column &page = body();
    page.clear();
    if (m_checking || !m_status) {
        auto *loading = new StateView;
        loading->setObjectName(QStringLiteral("hiddenVpnLoading"));
        loading->showLoading(QStringLiteral("Checking whether your traffic is being rerouted…"));
        page.add(loading);
        page.addStretch();
        return;
    }
    buildResult(page, *m_status);
}

void HiddenVpnProxyScreen::buildResult(Column &page, const VpnProxyStatus &status)
{
    const RerouteVerdict verdict = status.verdict;
    if (verdict == RerouteVerdict::unavailable) {
        // Nothing ran here: say so, with the reason, instead of a verdict.
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("verdictState"));
        state->showUnavailable(subline(status), headline(verdict));
        page.add(state);
    } else {
        const auto ink = verdictInk(verdict);
        const auto halo = verdictFill(verdict);
        QWidget *verdictBadge = iconBadge(
            icon(verdict), int(iconPx(IconSize::hero)) + Space::xxxl, -1,
            iconPx(IconSize::xlarge) + Space::sm, [halo] { return AppColors::withAlpha(halo(), 28); }, ink);
        verdictBadge->setObjectName(QStringLiteral("verdictBadge"));
        page.add(verdictBadge, 0, Qt::AlignHCenter);
        QWidget *title = centredText(headline(verdict), TextRole::heading,
                                     verdict == RerouteVerdict::clear ? Ink::custom(ink) : Ink(Ink::normal));
        title->setObjectName(QStringLiteral("verdictHeadline"));
        page.add(title);
        QWidget *sub = centredText(subline(status), TextRole::body, Ink::muted);
        sub->setObjectName(QStringLiteral("verdictSubline"));
        page.add(sub);

        const auto signalRow = [](const QString &iconName, const QString &label, TriState state,
                                  const QString &yesText, const QString &name) {
            QWidget *statePill = stateBadge(pillText(state, yesText), pillInk(state));
            statePill->setObjectName(name);
            return row(Gap::md, {kav::app::icon(iconName, IconSize::medium, Ink::muted),
                                 fill(text(label, TextRole::strong, Ink::normal, Wrap::oneLine)), statePill});
        };
        page.add(namedCard({signalRow(QStringLiteral("route"), QStringLiteral("VPN tunnel"), status.tunnel,
                                      status.tunnelNames.isEmpty()
                                          ? QStringLiteral("Active")
                                          : QStringLiteral("Active · ") + status.tunnelNames.join(u", "),
                                      QStringLiteral("tunnelPill")),
                            signalRow(QStringLiteral("global"), QStringLiteral("System proxy"), status.proxy,
                                      status.proxyHost ? QStringLiteral("Active · ") + *status.proxyHost
                                                       : QStringLiteral("Active"),
                                      QStringLiteral("proxyPill"))},
                           QStringLiteral("signalsCard")));
    }

    if (!status.installedVpnApps.isEmpty()) {
        QList<Item> items{
            text(QStringLiteral("VPN apps on this phone"), TextRole::title),
            text(QStringLiteral("These apps can route your traffic. Android can’t tell us which one "
                                "(if any) is active right now."),
                 TextRole::small, Ink::muted)};
        for (const InstalledVpnApp &app : status.installedVpnApps) {
            const auto appInk = app.isNexwal ? std::function<QColor()>(&AppColors::accentInk)
                                             : std::function<QColor()>(&mutedInk);
            items << row(
                Gap::md,
                {kav::app::icon(app.isNexwal ? QStringLiteral("shield_check")
                                             : QStringLiteral("wi_fi_router"),
                                IconSize::large, Ink::custom(appInk)),
                 fill(column(Gap::none, {text(app.appName, TextRole::strong, Ink::normal, Wrap::oneLine),
                                         text(app.packageName, TextRole::label, Ink::muted, Wrap::oneLine)})),
                 stateBadge(app.isNexwal ? QStringLiteral("Your Nexwal · trusted")
                                         : QStringLiteral("VPN app"),
                            appInk)});
        }
        page.add(namedCard(items, QStringLiteral("vpnAppsCard")));
    }

    if (!status.limitations.isEmpty()) {
        QWidget *headingText =
            text(QStringLiteral("What we can’t check on ") + status.deviceLabel.toLower(), TextRole::strong);
        headingText->setObjectName(QStringLiteral("limitationsHeading"));
        QList<Item> items{
            row(Gap::sm, {kav::app::icon(QStringLiteral("info_circle"), IconSize::medium, Ink::secondary),
                          fill(headingText)})};
        for (const QString &limitation : status.limitations)
            items << text(QStringLiteral("• ") + limitation, TextRole::small, Ink::muted);
        if (status.error)
            items << text(*status.error, TextRole::label, Ink::muted);
        page.add(namedCard(items, QStringLiteral("limitationsCard")));
    }

    auto *open = new BrandButton(
        QStringLiteral("Open VPN settings"),
        [this] { startDetached(openVpnSettings(), "HiddenVpnProxyScreen.openVpnSettings"); },
        BrandButtonVariant::secondary, true);
    open->setObjectName(QStringLiteral("openVpnSettings"));
    QList<Item> manage{
        text(QStringLiteral("Manage or turn this off"), TextRole::title),
        text(QStringLiteral("Kavandor never switches off another app’s VPN for you — you stay in "
                            "control. Open your system settings to review or disconnect it."),
             TextRole::small, Ink::muted),
        open};
    if (m_hint) {
        auto *hint = new ColorBox([] { return AppColors::withAlpha(AppColors::accentInk(), 28); }, Space::md);
        hint->setObjectName(QStringLiteral("settingsHintBox"));
        auto *inner = padded(
            row(Gap::md, {aligned(kav::app::icon(QStringLiteral("route"), IconSize::medium, Ink::accent),
                                  Qt::AlignTop),
                          fill(text(settingsHint(), TextRole::small))}),
            Insets::symmetric(Gap::md, Gap::sm));
        auto *hintLayout = new QVBoxLayout(hint);
        hintLayout->setContentsMargins(0, 0, 0, 0);
        hintLayout->addWidget(inner);
        manage << hint;
    }
    page.add(namedCard(manage, QStringLiteral("manageCard")));

    auto *again = new BrandButton(
        QStringLiteral("Check again"), [this] { startDetached(check(), "HiddenVpnProxyScreen.check"); },
        BrandButtonVariant::primary, true);
    again->setObjectName(QStringLiteral("checkAgain"));
    page.add(again);
    page.addStretch();
}

} // namespace kav::app
