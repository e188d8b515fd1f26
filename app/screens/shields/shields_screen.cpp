#include "screens/shields/shields_screen.h"

#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/text_label.h"
#include "screens/home/feature_drawer_entries.h"
#include "screens/scam/scam_detection_screen.h"
#include "screens/shields/hidden_vpn_proxy_screen.h"
#include "screens/shields/secure_call_screen.h"
#include "widgets/home/home_card_parts.h"

#include <QHBoxLayout>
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
            {QStringLiteral("scam"), [] { return ScamDetectionScreen::createPage(); }},
            {QStringLiteral("hidden_vpn"), [] { return new HiddenVpnProxyScreen; }},
            {QStringLiteral("secure_call"), [] { return new SecureCallScreen; }}};
}

ShieldsScreen::ShieldsScreen(QHash<QString, ScreenFactory> pages, QWidget *parent)
    : QWidget(parent), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("shieldsScreen"));
    auto *content = transparentWidget();
    auto *column = columnOf(content, 0);
    column->addWidget(
        styledLabel(QStringLiteral("Your protection"), [] { return BrandText::h2(surfaceInk(), 28); }));
    column->addSpacing(Space::xs);
    column->addWidget(styledLabel(
        QStringLiteral("Six shields, always watching. Tap any to look closer."),
        [] { return BrandText::body(14.5, mutedInk()); }, true));
    column->addSpacing(Space::lg);

    for (const Shield &shield : shields()) {
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        const auto tint = shield.tint;
        row->addWidget(iconBadge(
            shield.icon, 48, 14, 24, [tint] { return AppColors::withAlpha(tint(), 30); }, tint));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(oneLine(shield.title, [] { return BrandText::title({surfaceInk(), 16, 600}); }));
        auto *subtitle = new TextLabel(shield.subtitle, BrandText::body(13, mutedInk()), 2);
        followBrightness(subtitle, [subtitle] { subtitle->setStyle(BrandText::body(13, mutedInk())); });
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(themedIcon(QStringLiteral("alt_arrow_right"), 20, &mutedInk));

        const bool available = m_pages.contains(shield.id);
        const QString id = shield.id;
        GlassCard *card =
            plainCard(inner, QMargins(16, 16, 16, 16), QStringLiteral("shield_") + id,
                      available ? std::function<void()>([this, id] { open(id); }) : std::function<void()>());
        card->setEnabled(available);
        column->addWidget(card);
        column->addSpacing(Space::sm);
    }
    column->addStretch(1);

    auto *scroll = makePageScroll(content, QMargins(Space::md, headerSpace, Space::md, navigationSpace));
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
