#include "screens/trust/device_capabilities_screen.h"

#include "core/host_system_name.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "screens/trust/trust_widgets.h"
#include "services/desktop/desktop_firewall_enforcer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// A box with a tinted fill, an optional tinted border and rounded corners, around a layout.
class TintedBox : public QWidget {
public:
    TintedBox(std::function<QColor()> color, int fillAlpha, int borderAlpha, qreal radius,
              QWidget *parent = nullptr)
        : QWidget(parent), m_color(std::move(color)), m_fillAlpha(fillAlpha), m_borderAlpha(borderAlpha),
          m_radius(radius)
    {
        followBrightness(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_color();
        painter.setBrush(AppColors::withAlpha(color, m_fillAlpha));
        if (m_borderAlpha > 0)
            painter.setPen(QPen(AppColors::withAlpha(color, m_borderAlpha), 1));
        else
            painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    std::function<QColor()> m_color;
    int m_fillAlpha;
    int m_borderAlpha;
    qreal m_radius;
};

} // namespace

QString DeviceCapabilitiesScreen::platformName()
{
    const QString system = hostSystemName();
    return system == QLatin1String("macOS") ? QStringLiteral("Mac") : system + QStringLiteral(" PC");
}

const QList<CapabilityRow> &DeviceCapabilitiesScreen::fixedRows()
{
    const QString machine = platformName();
    using S = CapabilityStatus;
    static const QList<CapabilityRow> list{
        {QStringLiteral("spyware"), QStringLiteral("magnifer_bug"), QStringLiteral("Spyware & Pegasus scan"),
         S::limited,
         QStringLiteral(
             "Pegasus-class spyware targets phones, not desktops, so there's no phone-artifact scan "
             "here. Kavandor still runs a general scan for known malware indicators on this %1.")
             .arg(machine)},
        {QStringLiteral("stalkerware"), QStringLiteral("eye_closed"),
         QStringLiteral("Stalkerware & trackers"), S::limited,
         QStringLiteral("Classic phone stalkerware isn't a desktop pattern. Instead Kavandor watches startup "
                        "items and running processes for hidden monitoring tools on this %1.")
             .arg(machine)},
        {QStringLiteral("scam"), QStringLiteral("danger_triangle"), QStringLiteral("Scam text, link & QR"),
         S::available,
         QStringLiteral(
             "Paste a suspicious text, link, or phone number for the same instant scam check as mobile. "
             "Scanning a QR code needs a device with a camera.")},
        {QStringLiteral("vpn_proxy"), QStringLiteral("wi_fi_router"), QStringLiteral("Hidden VPN & proxy"),
         S::available,
         QStringLiteral(
             "Kavandor checks for an active VPN tunnel or system proxy quietly rerouting your traffic "
             "on this %1.")
             .arg(machine)},
        {QStringLiteral("secure_call"), QStringLiteral("phone_calling"),
         QStringLiteral("Secure-call device posture"), S::unavailable,
         QStringLiteral(
             "Not available on desktop: Kavandor runs this device-posture check on a phone (iPhone or "
             "Android) \u2014 a %1 doesn't carry the call posture this check looks for.")
             .arg(machine)},
        {QStringLiteral("dark_web"), QStringLiteral("global"), QStringLiteral("Dark-web & breach lookup"),
         S::available,
         QStringLiteral(
             "Kavandor checks your email, phone number, or password against known breach databases. "
             "It's the same everywhere \u2014 a lookup, not a device scan.")},
    };
    return list;
}

QList<CapabilityRow> DeviceCapabilitiesScreen::rows()
{
    QList<CapabilityRow> list = fixedRows();
    // The firewall row says what the block rule set can do here: where its tools are missing, it is
    // not available, for the reason the firewall gives.
    CapabilityRow firewall{
        QStringLiteral("firewall"), QStringLiteral("shield_network"),
        QStringLiteral("Firewall & network filtering"), CapabilityStatus::available,
        QStringLiteral(
            "Kavandor installs real OS firewall rules \u2014 pf on Mac, netsh on Windows, iptables "
            "on Linux \u2014 that block known-malicious IPs at the network level.")};
    if (const std::optional<FirewallEnforcementStatus> unavailable =
            DesktopFirewallEnforcer::unavailableHere()) {
        firewall.status = CapabilityStatus::unavailable;
        firewall.detail = unavailable->detail;
    }
    list << firewall;
    return list;
}

QString DeviceCapabilitiesScreen::statusText(CapabilityStatus status)
{
    switch (status) {
    case CapabilityStatus::available:
        return QStringLiteral("Available");
    case CapabilityStatus::limited:
        return QStringLiteral("Limited");
    case CapabilityStatus::unavailable:
        break;
    }
    return QStringLiteral("Not available");
}

QColor DeviceCapabilitiesScreen::statusColor(CapabilityStatus status)
{
    switch (status) {
    case CapabilityStatus::available:
        return AppColors::accentInk();
    case CapabilityStatus::limited:
        return AppColors::amberInk();
    case CapabilityStatus::unavailable:
        break;
    }
    return mutedInk();
}

int DeviceCapabilitiesScreen::count(const QList<CapabilityRow> &rows, CapabilityStatus status)
{
    int n = 0;
    for (const CapabilityRow &row : rows) {
        if (row.status == status)
            ++n;
    }
    return n;
}

DeviceCapabilitiesScreen::DeviceCapabilitiesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("deviceCapabilitiesScreen"));
    const QString platform = platformName();

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto label = [this](const QString &text, std::function<TextStyle()> style, bool wrap = true) {
        return trustLabel(m_restyle, text, std::move(style), wrap);
    };

    column->addSpacing(Space::xs);
    auto *eyebrow =
        label(QStringLiteral("ON YOUR ") + platform.toUpper(), [] { return BrandText::label(mutedInk()); });
    eyebrow->setObjectName(QStringLiteral("capabilitiesEyebrow"));
    column->addWidget(eyebrow);
    column->addSpacing(Space::sm);
    column->addWidget(
        label(QStringLiteral("Here's exactly what Kavandor can check on this device \u2014 and an honest "
                             "answer everywhere the operating system draws the line."),
              [] { return BrandText::body(TypeSize::body, mutedInk()); }));
    column->addSpacing(Space::lg);

    // Summary strip.
    const QList<CapabilityRow> capabilities = rows();
    const int available = count(capabilities, CapabilityStatus::available);
    const int limited = count(capabilities, CapabilityStatus::limited);
    const int notAvailable = static_cast<int>(capabilities.size()) - available - limited;
    auto *strip = new QHBoxLayout;
    strip->setSpacing(Space::sm);
    struct Chip {
        int count;
        CapabilityStatus status;
    };
    for (const Chip &chip :
         {Chip{available, CapabilityStatus::available}, Chip{limited, CapabilityStatus::limited},
          Chip{notAvailable, CapabilityStatus::unavailable}}) {
        const CapabilityStatus status = chip.status;
        auto colour = [status] { return statusColor(status); };
        auto *box = new TintedBox(colour, 20, 50, 16);
        box->setObjectName(QStringLiteral("statChip_") + statusText(status));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(Space::xs, Space::md, Space::xs, Space::md);
        boxLayout->setSpacing(Space::xxs);
        auto *number = label(
            QString::number(chip.count), [colour] { return BrandText::heading(TypeSize::heading, colour()); },
            false);
        number->setObjectName(QStringLiteral("statCount"));
        number->setAlignment(Qt::AlignHCenter);
        boxLayout->addWidget(number);
        auto *caption = label(
            statusText(status), [colour] { return BrandText::label(colour(), TypeSize::micro); }, false);
        caption->setAlignment(Qt::AlignHCenter);
        boxLayout->addWidget(caption);
        strip->addWidget(box, 1);
    }
    column->addLayout(strip);
    column->addSpacing(Space::xl);

    // One card per capability.
    for (const CapabilityRow &row : capabilities) {
        const CapabilityStatus status = row.status;
        auto colour = [status] { return statusColor(status); };
        auto *inner = new QWidget;
        auto *cardColumn = new QVBoxLayout(inner);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        auto *top = new QHBoxLayout;
        top->setSpacing(Space::md + Space::xxs);
        top->addWidget(new TrustIconTile(row.icon, colour, 13), 0, Qt::AlignTop);
        auto *titleColumn = new QVBoxLayout;
        titleColumn->setSpacing(0);
        titleColumn->addWidget(label(row.title, [] {
            return BrandText::title({surfaceInk(), TypeSize::bodyLarge, 600});
        }));
        titleColumn->addSpacing(Space::xs + Space::xxs);
        auto *chip = new TintedBox(colour, 28, 0, 8);
        chip->setObjectName(QStringLiteral("statusChip"));
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(Space::sm + Space::xxs, Space::xs, Space::sm + Space::xxs, Space::xs);
        auto *chipText = label(
            statusText(status), [colour] { return BrandText::label(colour(), TypeSize::caption); }, false);
        chipText->setObjectName(QStringLiteral("statusText"));
        chipLayout->addWidget(chipText);
        titleColumn->addWidget(chip, 0, Qt::AlignLeft);
        top->addLayout(titleColumn, 1);
        cardColumn->addLayout(top);
        cardColumn->addSpacing(Space::md);
        cardColumn->addWidget(label(row.detail, [] { return BrandText::body(TypeSize::small, mutedInk()); }));

        auto *card = new GlassCard(inner);
        card->setObjectName(QStringLiteral("capability_") + row.id);
        column->addWidget(card);
    }

    // Honesty footer.
    column->addSpacing(Space::xs);
    auto *footerInner = new QWidget;
    auto *footerColumn = new QVBoxLayout(footerInner);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(Space::sm);
    auto *info = new DuotoneIcon(QStringLiteral("info_circle"), 18, AppColors::secondaryInk());
    m_restyle << [info] { info->setColor(AppColors::secondaryInk()); };
    heading->addWidget(info);
    heading->addWidget(label(
        QStringLiteral("WHY SOME CHECKS AREN'T HERE"),
        [] { return BrandText::label(AppColors::secondaryInk()); }, false));
    heading->addStretch(1);
    footerColumn->addLayout(heading);
    footerColumn->addSpacing(Space::md);
    auto *why =
        label(QStringLiteral("Every phone and computer sandboxes apps away from each other on purpose \u2014 "
                             "it's the same protection that keeps other apps from reading yours. When "
                             "Kavandor says a check is limited or not available on your ") +
                  platform +
                  QStringLiteral(", that's the operating system telling the truth, not Kavandor cutting "
                                 "a corner."),
              [] { return BrandText::body(TypeSize::small, mutedInk()); });
    why->setObjectName(QStringLiteral("honestyText"));
    footerColumn->addWidget(why);
    GlassCard::Params footerParams;
    footerParams.margin = QMargins();
    auto *footer = new GlassCard(footerInner, footerParams);
    footer->setObjectName(QStringLiteral("honestyFooter"));
    column->addWidget(footer);

    placeTrustPage(this, QStringLiteral("What Kavandor can do"), content, m_restyle);
}

} // namespace kav::app
