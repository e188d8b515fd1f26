#include "screens/shields/hidden_vpn_proxy_screen.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "widgets/home/home_card_parts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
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
        return [] { return QColor::fromRgba(Palette::amber); };
    case RerouteVerdict::clear:
        return [] { return QColor::fromRgba(Palette::lime); };
    case RerouteVerdict::inconclusive:
        return [] { return QColor::fromRgba(Palette::pink); };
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

// A pill: `text` in `ink` over the ink at `alpha`.
QWidget *pill(const QString &text, const std::function<QColor()> &ink, int alpha)
{
    auto *box = new QWidget;
    box->setProperty("pill", true);
    box->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 4, 10, 4);
    auto *label = oneLine(text, [ink] { return BrandText::body(12, ink(), 600); });
    layout->addWidget(label);
    followBrightness(box, [box, ink, alpha] {
        box->setStyleSheet(QStringLiteral("*[pill=\"true\"]{background:%1;border-radius:10px;}")
                               .arg(AppColors::withAlpha(ink(), alpha).name(QColor::HexArgb)));
    });
    return box;
}

QWidget *cardColumn(QVBoxLayout **column)
{
    auto *inner = transparentWidget();
    *column = columnOf(inner, Space::sm);
    return inner;
}

BrandTextLabel *wrapped(const QString &text, std::function<TextStyle()> style)
{
    return styledLabel(text, std::move(style), true);
}

} // namespace

HiddenVpnProxyScreen::HiddenVpnProxyScreen(std::optional<VpnProxyDetector> detector, QWidget *parent)
    : QWidget(parent), m_detector(detector ? *detector
                                           : VpnProxyDetector(VpnProxyDetector::currentPlatform(),
                                                              VpnProxyDetector::processEnvironment()))
{
    setObjectName(QStringLiteral("hiddenVpnProxyScreen"));
    m_holder = transparentWidget(QStringLiteral("hiddenVpnBody"));
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_page = new GlassPage(QStringLiteral("Hidden VPN & proxy"), m_holder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    render();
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
    render();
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
    render();
}

QCoro::Task<> HiddenVpnProxyScreen::openVpnSettings()
{
    QPointer<HiddenVpnProxyScreen> self(this);
    const bool opened = co_await m_detector.openSystemVpnSettings();
    if (!self || opened)
        co_return;
    m_hint = true;
    render();
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(settingsHint());
}

void HiddenVpnProxyScreen::render()
{
    if (m_checking || !m_status) {
        auto *loading = transparentWidget(QStringLiteral("hiddenVpnLoading"));
        auto *column = columnOf(loading, Space::lg);
        column->addStretch(1);
        column->addWidget(new Spinner(36, 3, AppColors::accentInk()), 0, Qt::AlignHCenter);
        auto *text = wrapped(QStringLiteral("Checking whether your traffic is being rerouted…"),
                             [] { return BrandText::body(14, mutedInk()); });
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
        column->addStretch(1);
        setChild(m_holder, m_current, loading);
        return;
    }
    setChild(m_holder, m_current, buildResult(*m_status));
}

QWidget *HiddenVpnProxyScreen::buildResult(const VpnProxyStatus &status)
{
    auto *content = transparentWidget(QStringLiteral("hiddenVpnResult"));
    auto *column = columnOf(content, Space::md);
    const RerouteVerdict verdict = status.verdict;
    const auto ink = verdictInk(verdict);
    const auto fill = verdictFill(verdict);
    auto *badge = iconBadge(
        icon(verdict), 88, -1, 40, [fill] { return AppColors::withAlpha(fill(), 28); }, ink);
    badge->setObjectName(QStringLiteral("verdictBadge"));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *title = wrapped(headline(verdict), [verdict, ink] {
        return BrandText::heading(22, verdict == RerouteVerdict::clear ? ink() : surfaceInk());
    });
    title->setObjectName(QStringLiteral("verdictHeadline"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *sub = wrapped(subline(status), [] { return BrandText::body(14, mutedInk()); });
    sub->setObjectName(QStringLiteral("verdictSubline"));
    sub->setAlignment(Qt::AlignHCenter);
    column->addWidget(sub);

    // Signals.
    {
        QVBoxLayout *card = nullptr;
        QWidget *inner = cardColumn(&card);
        const auto signalRow = [&](const QString &iconName, const QString &label, TriState state,
                                   const QString &yesText, const QString &name) {
            auto *row = new QHBoxLayout;
            row->setSpacing(Space::md);
            row->addWidget(themedIcon(iconName, 20, &mutedInk));
            row->addWidget(oneLine(label, [] { return BrandText::title({surfaceInk(), 15, 600}); }), 1);
            QWidget *statePill = pill(pillText(state, yesText), pillInk(state), 28);
            statePill->setObjectName(name);
            row->addWidget(statePill);
            card->addLayout(row);
        };
        signalRow(QStringLiteral("route"), QStringLiteral("VPN tunnel"), status.tunnel,
                  status.tunnelNames.isEmpty() ? QStringLiteral("Active")
                                               : QStringLiteral("Active · ") + status.tunnelNames.join(u", "),
                  QStringLiteral("tunnelPill"));
        signalRow(QStringLiteral("global"), QStringLiteral("System proxy"), status.proxy,
                  status.proxyHost ? QStringLiteral("Active · ") + *status.proxyHost
                                   : QStringLiteral("Active"),
                  QStringLiteral("proxyPill"));
        column->addWidget(plainCard(inner, QMargins(16, 16, 16, 16), QStringLiteral("signalsCard")));
    }

    if (!status.installedVpnApps.isEmpty()) {
        QVBoxLayout *card = nullptr;
        QWidget *inner = cardColumn(&card);
        card->addWidget(wrapped(QStringLiteral("VPN apps on this phone"), [] {
            return BrandText::title({surfaceInk(), 16, 600});
        }));
        card->addWidget(
            wrapped(QStringLiteral("These apps can route your traffic. Android can’t tell us which one "
                                   "(if any) is active right now."),
                    [] { return BrandText::body(13, mutedInk()); }));
        for (const InstalledVpnApp &app : status.installedVpnApps) {
            const auto appInk = app.isNexwal ? std::function<QColor()>(&AppColors::accentInk)
                                             : std::function<QColor()>(&mutedInk);
            auto *row = new QHBoxLayout;
            row->setSpacing(Space::md);
            row->addWidget(themedIcon(
                app.isNexwal ? QStringLiteral("shield_check") : QStringLiteral("wi_fi_router"), 22, appInk));
            auto *names = new QVBoxLayout;
            names->addWidget(oneLine(app.appName, [] { return BrandText::title({surfaceInk(), 15, 600}); }));
            names->addWidget(oneLine(app.packageName, [] { return BrandText::body(12, mutedInk()); }));
            row->addLayout(names, 1);
            row->addWidget(
                pill(app.isNexwal ? QStringLiteral("Your Nexwal · trusted") : QStringLiteral("VPN app"),
                     appInk, app.isNexwal ? 28 : 18));
            card->addLayout(row);
        }
        column->addWidget(plainCard(inner, QMargins(16, 16, 16, 16), QStringLiteral("vpnAppsCard")));
    }

    if (!status.limitations.isEmpty()) {
        QVBoxLayout *card = nullptr;
        QWidget *inner = cardColumn(&card);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(Space::sm);
        heading->addWidget(themedIcon(QStringLiteral("info_circle"), 20, &AppColors::secondaryInk));
        auto *headingText =
            wrapped(QStringLiteral("What we can’t check on ") + status.deviceLabel.toLower(), [] {
                return BrandText::title({surfaceInk(), 15, 600});
            });
        headingText->setObjectName(QStringLiteral("limitationsHeading"));
        heading->addWidget(headingText, 1);
        card->addLayout(heading);
        for (const QString &limitation : status.limitations)
            card->addWidget(
                wrapped(QStringLiteral("• ") + limitation, [] { return BrandText::body(13, mutedInk()); }));
        if (status.error)
            card->addWidget(wrapped(*status.error, [] { return BrandText::body(12, mutedInk()); }));
        column->addWidget(plainCard(inner, QMargins(16, 16, 16, 16), QStringLiteral("limitationsCard")));
    }

    {
        QVBoxLayout *card = nullptr;
        QWidget *inner = cardColumn(&card);
        card->addWidget(wrapped(QStringLiteral("Manage or turn this off"), [] {
            return BrandText::title({surfaceInk(), 16, 600});
        }));
        card->addWidget(
            wrapped(QStringLiteral("Kavandor never switches off another app’s VPN for you — you stay in "
                                   "control. Open your system settings to review or disconnect it."),
                    [] { return BrandText::body(13, mutedInk()); }));
        auto *open = new BrandButton(
            QStringLiteral("Open VPN settings"),
            [this] { startDetached(openVpnSettings(), "HiddenVpnProxyScreen.openVpnSettings"); },
            BrandButtonVariant::secondary, true);
        open->setObjectName(QStringLiteral("openVpnSettings"));
        card->addWidget(open);
        if (m_hint) {
            auto *hint = transparentWidget(QStringLiteral("settingsHintBox"));
            auto *row = new QHBoxLayout(hint);
            row->setContentsMargins(12, 10, 12, 10);
            row->addWidget(themedIcon(QStringLiteral("route"), 20, &AppColors::accentInk), 0, Qt::AlignTop);
            row->addWidget(wrapped(settingsHint(), [] { return BrandText::body(13, surfaceInk()); }), 1);
            followBrightness(hint, [hint] {
                hint->setStyleSheet(
                    QStringLiteral("#settingsHintBox{background:%1;border-radius:12px;}")
                        .arg(AppColors::withAlpha(AppColors::accentInk(), 28).name(QColor::HexArgb)));
            });
            hint->setAttribute(Qt::WA_StyledBackground);
            card->addWidget(hint);
        }
        column->addWidget(plainCard(inner, QMargins(16, 16, 16, 16), QStringLiteral("manageCard")));
    }

    auto *again = new BrandButton(
        QStringLiteral("Check again"), [this] { startDetached(check(), "HiddenVpnProxyScreen.check"); },
        BrandButtonVariant::primary, true);
    again->setObjectName(QStringLiteral("checkAgain"));
    column->addWidget(again);
    column->addStretch(1);
    return makePageScroll(content, QMargins(Space::md, Space::md, Space::md, Space::xxl));
}

} // namespace kav::app
