#include "screens/shields/shields_screen.h"

#include "presentation/kit/layout.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "screens/home/feature_drawer_entries.h"
#include "screens/privacy/privacy_protection_screen.h"
#include "screens/scam/scam_detection_screen.h"
#include "screens/shields/hidden_vpn_proxy_screen.h"
#include "screens/shields/secure_call_screen.h"
#include "widgets/home/home_card_parts.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

const QList<ShieldsScreen::Shield> &ShieldsScreen::shields()
{
    static const QList<Shield> list{
        {"forensics", "magnifer_bug", "Spyware & Pegasus", "Check for professional spy software",
         &AppColors::secondaryInk},
        {"privacy", "eye_closed", "Who's watching you", "Hidden trackers, stalkerware & risky permissions",
         &AppColors::errorInk},
        {"scam", "danger_triangle", "Scam shield", "Texts, links & QR codes", &AppColors::amberInk},
        {"hidden_vpn", "wi_fi_router", "Hidden VPN & proxy", "Spot traffic being secretly rerouted",
         &AppColors::accentInk},
        {"secure_call", "phone_calling", "Secure call", "Check your device before sensitive calls",
         &AppColors::secondaryInk},
        {"dark_web", "global", "Identity & breach", "Find your accounts exposed on the dark web",
         &AppColors::accentInk},
    };
    return list;
}

QHash<QString, ScreenFactory> ShieldsScreen::standardPages()
{
    return {{QStringLiteral("forensics"), [] { return forensicsPage(); }},
            {QStringLiteral("privacy"), [] { return PrivacyProtectionScreen::createPage(); }},
            {QStringLiteral("scam"), [] { return ScamDetectionScreen::createPage(); }},
            {QStringLiteral("hidden_vpn"), [] { return new HiddenVpnProxyScreen; }},
            {QStringLiteral("secure_call"), [] { return new SecureCallScreen; }}};
}

ShieldsScreen::ShieldsScreen(QHash<QString, ScreenFactory> pages, QWidget *parent)
    : QWidget(parent), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("shieldsScreen"));
    QList<Item> cards;
    for (const Shield &shield : shields()) {
        const auto tint = shield.tint;
        auto *tile = iconBadge(
            shield.icon, int(iconPx(IconSize::large) * 2), Space::md, iconPx(IconSize::large),
            [tint] { return AppColors::withAlpha(tint(), 30); }, tint);
        QWidget *inner = row(
            Gap::md, {tile,
                      fill(column(Gap::xxs, {text(shield.title, TextRole::title, Ink::normal, Wrap::oneLine),
                                             text(shield.subtitle, TextRole::small, Ink::muted)})),
                      icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::muted)});
        const bool available = m_pages.contains(shield.id);
        const QString id = shield.id;
        GlassCard *shieldCard =
            card(inner, Gap::lg,
                 available ? std::function<void()>([this, id] { open(id); }) : std::function<void()>());
        shieldCard->setObjectName(QStringLiteral("shield_") + id);
        shieldCard->setEnabled(available);
        cards << shieldCard;
    }
    QWidget *content =
        column(Gap::lg,
               {column(Gap::xs, {text(QStringLiteral("Your protection"), TextRole::display),
                                 text(QStringLiteral("Six shields, always watching. Tap any to look closer."),
                                      TextRole::body, Ink::muted)}),
                column(Gap::sm, cards), stretch()});
    auto *scroll = makePageScroll(content, QMargins(px(Gap::md), headerSpace, px(Gap::md), navigationSpace));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void ShieldsScreen::open(const QString &id)
{
    const ScreenFactory factory = m_pages.value(id);
    Navigator *navigator = Navigator::of(this);
    if (!factory || !navigator)
        return;
    navigator->push(factory(), QStringLiteral("shield_") + id);
}

} // namespace kav::app
