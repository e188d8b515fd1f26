#include "screens/trust/privacy_explainer_screen.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/on_device_trust_badge.h"
#include "screens/trust/trust_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// The accent disc with the shield.
class ShieldEmblem : public QWidget {
public:
    explicit ShieldEmblem(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("privacyEmblem"));
        setFixedSize(92, 92);
        m_icon = new DuotoneIcon(QStringLiteral("shield_keyhole"), 40, AppColors::accentInk(), this);
        m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
        followBrightness(this, [this] {
            m_icon->setColor(AppColors::accentInk());
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::accentInk();
        painter.setPen(QPen(AppColors::withAlpha(accent, 70), 2));
        painter.setBrush(AppColors::withAlpha(accent, 28));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    DuotoneIcon *m_icon;
};

// The icon set has no "microphone_slash" drawing; its crossed-out microphone is "microphone_off".
QString drawableIcon(const QString &name)
{
    if (name == QLatin1String("microphone_slash") && !IconSet::hasIcon(name))
        return QStringLiteral("microphone_off");
    return name;
}

} // namespace

const QList<TrustCardContent> &PrivacyExplainerScreen::cards()
{
    static const QList<TrustCardContent> list{
        {QStringLiteral("smartphone"), [] { return AppColors::accentInk(); },
         QStringLiteral("Everything runs on your phone"),
         QStringLiteral(
             "Every scan happens locally, right here on your device \u2014 never sent to a server first. "
             "Results stay on your phone unless you choose to share them, for example when contacting "
             "support.")},
        {QStringLiteral("microphone_slash"), [] { return AppColors::secondaryInk(); },
         QStringLiteral("We can't read your messages or listen to your calls"),
         QStringLiteral(
             "Kavandor cannot open WhatsApp, Signal, or Telegram, and it cannot listen in on a call "
             "\u2014 your phone simply does not allow any app that kind of access. That is not a gap. It "
             "is by design, and it is a good thing.")},
        {QStringLiteral("folder_check"), [] { return AppColors::amberInk(); }, QStringLiteral("What we keep"),
         QStringLiteral(
             "We keep the minimum needed to show your protection status \u2014 scan results and your "
             "settings \u2014 stored locally on this device. Nothing is collected just in case.")},
        {QStringLiteral("incognito"), [] { return AppColors::accentInk(); },
         QStringLiteral("Your data is yours"),
         QStringLiteral(
             "No accounts sold, no tracking across apps, and no ads. Kavandor answers to you \u2014 never "
             "to an advertiser or a data broker.")},
    };
    return list;
}

PrivacyExplainerScreen::PrivacyExplainerScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("privacyExplainerScreen"));

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto label = [this](const QString &text, std::function<TextStyle()> style) {
        return trustLabel(m_restyle, text, std::move(style));
    };

    column->addSpacing(Space::xs);
    column->addWidget(new ShieldEmblem, 0, Qt::AlignHCenter);
    column->addSpacing(Space::lg + Space::xxs);
    auto *headline = label(QStringLiteral("Built to see less, not more"),
                           [] { return BrandText::h2(surfaceInk(), TypeSize::heading); });
    headline->setAlignment(Qt::AlignHCenter);
    column->addWidget(headline);
    column->addSpacing(Space::sm);
    auto *intro = label(
        QStringLiteral("Exactly how Kavandor treats your data \u2014 plainly, and without the fine print."),
        [] { return BrandText::body(TypeSize::body, mutedInk()); });
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);
    column->addSpacing(Space::lg);
    column->addWidget(new OnDeviceTrustBadge, 0, Qt::AlignHCenter);
    column->addSpacing(Space::xxl + Space::xxs);

    for (const TrustCardContent &card : cards()) {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md + Space::xxs);
        row->addWidget(new TrustIconTile(drawableIcon(card.icon), card.color, 14), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(label(card.title, [] {
            return BrandText::title({surfaceInk(), TypeSize::bodyLarge, 600});
        }));
        texts->addSpacing(Space::xs + Space::xxs);
        texts->addWidget(label(card.body, [] { return BrandText::body(TypeSize::body, mutedInk()); }));
        row->addLayout(texts, 1);
        auto *glass = new GlassCard(inner);
        glass->setObjectName(QStringLiteral("trustCard_") + card.icon);
        column->addWidget(glass);
    }

    placeTrustPage(this, QStringLiteral("Your privacy"), content, m_restyle);
}

} // namespace kav::app
