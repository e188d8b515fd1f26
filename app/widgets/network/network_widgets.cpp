#include "widgets/network/network_widgets.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor Coral = argb(Palette::coralRed);
const QColor Lime = argb(Palette::lime);
const QColor Pink = argb(Palette::pink);

QColor alpha(QColor color, int value)
{
    return AppColors::withAlpha(color, value);
}

QColor surfaceColor()
{
    return AppTheme::of(AppColors::uiBrightness()).scheme.surface;
}

QColor highestSurfaceColor()
{
    const ColorScheme &scheme = AppTheme::of(AppColors::uiBrightness()).scheme;
    return scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
}

// A rounded box filled with `fill` (and a 1-pixel `border` when given) around `content`.
ColorBox *frameAround(QWidget *content, const QColor &fill, std::optional<QColor> border, qreal radius,
                      Insets insets)
{
    auto *frame = new ColorBox([fill] { return fill; }, radius);
    if (border)
        frame->setBorder([colour = *border] { return colour; });
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(padded(content, insets));
    return frame;
}

// A square tile `side` wide holding one icon.
ColorBox *glyphTile(const QString &name, const QColor &fill, const QColor &ink, int side, qreal glyph,
                    qreal radius)
{
    auto *tile = new ColorBox([fill] { return fill; }, radius);
    tile->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DuotoneIcon(name, glyph, ink), 0, Qt::AlignCenter);
    return tile;
}

// The widget's only child, filling it.
void fillWith(QWidget *owner, QWidget *child)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

QColor wifiSecurityColor(WifiSecurityLevel level)
{
    return argb(wifiSecurityRgb(level));
}

QString wifiSecurityIcon(WifiSecurityLevel level)
{
    return isInsecureLevel(level) ? QStringLiteral("lock_unlocked") : QStringLiteral("lock");
}

QColor signalToneColor(SignalTone tone)
{
    switch (tone) {
    case SignalTone::accent:
        return AppColors::accentInk();
    case SignalTone::amber:
        return AppColors::amberInk();
    case SignalTone::error:
        return AppColors::errorInk();
    }
    Q_UNREACHABLE();
}

QString networkThreatIcon(const QString &type)
{
    if (type == QLatin1String("evil_twin"))
        return QStringLiteral("wi_fi_router_round");
    if (type == QLatin1String("insecure_wifi"))
        return QStringLiteral("lock_unlocked");
    if (type == QLatin1String("mitm"))
        return QStringLiteral("transfer_horizontal");
    if (type == QLatin1String("arp_spoofing"))
        return QStringLiteral("danger_triangle");
    return QStringLiteral("shield_check");
}

QColor networkThreatColor(const QString &severity)
{
    return severity == QLatin1String("critical") || severity == QLatin1String("high") ? AppColors::errorInk()
                                                                                      : AppColors::amberInk();
}

// ---- WifiSecurityBadge

WifiSecurityBadge::WifiSecurityBadge(WifiSecurityLevel level, bool compact, QWidget *parent)
    : QWidget(parent), m_level(level), m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label());
}

QFont WifiSecurityBadge::labelFont() const
{
    return BrandText::body(m_compact ? TypeSize::caption : TypeSize::label, std::nullopt, 700).font();
}

QSize WifiSecurityBadge::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double icon = m_compact ? 12 : 14;
    const QMarginsF inset =
        m_compact ? QMarginsF(Space::sm, Space::xxs, Space::sm, Space::xxs)
                  : QMarginsF(Space::md, Space::xs + Space::xxs, Space::md, Space::xs + Space::xxs);
    const double width = inset.left() + icon + 4 + metrics.horizontalAdvance(label()) + inset.right();
    const double height = inset.top() + std::max(icon, metrics.height()) + inset.bottom();
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void WifiSecurityBadge::paintEvent(QPaintEvent *)
{
    const QColor color = wifiSecurityColor(m_level);
    const double icon = m_compact ? 12 : 14;
    const double left = m_compact ? 8 : 12;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(color, 40));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const double top = (height() - icon) / 2;
    painter.drawPixmap(QPointF(left, top),
                       IconSet::pixmap(wifiSecurityIcon(m_level), icon, color, devicePixelRatioF()));
    painter.setFont(labelFont());
    painter.setPen(color);
    painter.drawText(QRectF(left + icon + 4, 0, width() - left - icon - 4, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label());
}

// ---- SignalStrengthIndicator

SignalStrengthIndicator::SignalStrengthIndicator(int rssi, QWidget *parent)
    : QWidget(parent), m_reading(readSignal(rssi))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("%1, %2 dBm").arg(m_reading.label).arg(rssi));
}

QFont SignalStrengthIndicator::labelFont() const
{
    return BrandText::body(TypeSize::caption, std::nullopt, 500).font();
}

QSize SignalStrengthIndicator::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSizeF(4 * 6 + 6 + metrics.horizontalAdvance(m_reading.label) + 2,
                  std::max(18.0, metrics.height()))
        .toSize();
}

void SignalStrengthIndicator::paintEvent(QPaintEvent *)
{
    const QColor color = signalToneColor(m_reading.tone);
    const QColor unlit = alpha(mutedInk(), 77);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double base = (height() + 18) / 2.0;
    static constexpr double kHeights[] = {6, 10, 14, 18};
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(i < m_reading.bars ? color : unlit);
        painter.drawRoundedRect(QRectF(i * 6, base - kHeights[i], 4, kHeights[i]), 2, 2);
    }
    painter.setFont(labelFont());
    painter.setPen(color);
    painter.drawText(QRectF(4 * 6 + 6, 0, width() - 30, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_reading.label);
}

// ---- WifiNetworkCard

WifiNetworkCard::WifiNetworkCard(const WifiNetwork &network, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_network(network)
{
    const bool connected = network.isConnected;
    const bool insecure = !connected && !network.isSecure();
    const QColor muted = mutedInk();
    const QColor tileFill = connected ? alpha(Pink, 40) : insecure ? alpha(Coral, 40) : highestSurfaceColor();
    const QColor iconInk = connected ? AppColors::secondaryInk() : insecure ? AppColors::errorInk() : muted;

    auto *name = new BrandTextLabel(network.displayName(),
                                    textStyle(TextRole::strong, network.isHidden ? Ink::muted : Ink::normal));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (network.isHidden) {
        QFont font = name->font();
        font.setItalic(true);
        name->setFont(font);
    }
    name->setObjectName(QStringLiteral("networkName"));
    QList<Item> nameRow{fill(name)};
    if (connected)
        nameRow << badge(QStringLiteral("Connected"), AppColors::secondaryInk());
    QWidget *body = row(
        Gap::md,
        {glyphTile(QStringLiteral("wi_fi_router"), tileFill, iconInk, 44, iconPx(IconSize::large), 12),
         fill(column(Gap::sm, {row(Gap::sm, nameRow),
                               row(Gap::sm, {new WifiSecurityBadge(network.securityLevel, true),
                                             badge(wifiBandText(network.frequency), muted), stretch()})})),
         new SignalStrengthIndicator(network.signalStrength)});

    GlassContainer::Params params;
    params.borderRadius = 12;
    params.padding = QMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    if (connected)
        params.tintColor = AppColors::secondaryInk();
    else if (insecure)
        params.tintColor = Coral;
    params.onTap = std::move(onTap);
    m_container = new GlassContainer(body, params);
    m_container->setAccessibleName(network.displayName());
    fillWith(this, m_container);
}

// ---- NetworkThreatCard

NetworkThreatCard::NetworkThreatCard(const NetworkThreat &threat, std::function<void()> onDismiss,
                                     QWidget *parent)
    : QWidget(parent)
{
    const QColor color = networkThreatColor(threat.severity);
    auto *bar = new ColorBox([color] { return color; }, 2);
    bar->setFixedSize(4, 36);
    auto *dismiss =
        new IconButton(QStringLiteral("close_circle"), 18, mutedInk, [onDismiss = std::move(onDismiss)] {
            if (onDismiss)
                onDismiss();
        });
    dismiss->setCornerRadius(-1);
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss threat"));
    m_dismiss = dismiss;
    QWidget *head =
        row(Gap::md, {bar, icon(networkThreatIcon(threat.type), IconSize::large, Ink::fixed(color)),
                      fill(column(Gap::xxs, {text(threat.title, TextRole::strong),
                                             text(threat.severity.toUpper(), TextRole::caption,
                                                  Ink::fixed(color), Wrap::oneLine)})),
                      aligned(dismiss, Qt::AlignTop)});
    QWidget *advice = frameAround(
        row(Gap::sm,
            {aligned(icon(QStringLiteral("lightbulb"), IconSize::small, Ink::fixed(color)), Qt::AlignTop),
             fill(text(threat.recommendation, TextRole::label, Ink::fixed(alpha(color, 204))))}),
        alpha(color, 20), std::nullopt, 8, Insets::all(Gap::sm));
    fillWith(this, frameAround(
                       column(Gap::md, {head, text(threat.description, TextRole::small, Ink::muted), advice}),
                       surfaceColor(), alpha(color, 75), 12, Insets::all(Gap::lg)));
}

// ---- NetworkStatsCard

NetworkStatsCard::NetworkStatsCard(const NetworkSecurityStats &stats, QWidget *parent) : QWidget(parent)
{
    auto item = [](const QString &label, int value, const QString &iconName, const QColor &color) {
        QWidget *number = text(QString::number(value), TextRole::heading, Ink::fixed(color));
        number->setObjectName(QStringLiteral("statValue"));
        return fill(frameAround(
            row(Gap::sm, {icon(iconName, IconSize::medium, Ink::fixed(color)),
                          fill(column(Gap::none,
                                      {number, text(label, TextRole::caption, Ink::muted, Wrap::oneLine)}))}),
            alpha(color, 20), std::nullopt, 12, Insets::all(Gap::md)));
    };
    const QColor error = AppColors::errorInk();
    QWidget *first = row(
        Gap::lg,
        {item(QStringLiteral("Scans"), stats.totalScans, QStringLiteral("radar"), AppColors::secondaryInk()),
         item(QStringLiteral("Threats"), stats.threatsDetected, QStringLiteral("danger_triangle"),
              stats.threatsDetected == 0 ? AppColors::accentInk() : error)});
    QWidget *second =
        row(Gap::lg, {item(QStringLiteral("Open Networks"), stats.openNetworksFound,
                           QStringLiteral("lock_unlocked"), AppColors::amberInk()),
                      item(QStringLiteral("Rogue APs"), stats.evilTwinsDetected, QStringLiteral("shield"),
                           stats.evilTwinsDetected == 0 ? argb(Palette::lilac) : error)});
    fillWith(this,
             frameAround(column(Gap::lg, {padded(text(QStringLiteral("Network Security"), TextRole::title),
                                                 {Gap::none, Gap::none, Gap::none, Gap::xs}),
                                          first, second}),
                         surfaceColor(), std::nullopt, 16, Insets::all(Gap::xl)));
}

// ---- CurrentNetworkCard

CurrentNetworkCard::CurrentNetworkCard(const std::optional<WifiNetwork> &network, bool wifiUnavailable,
                                       QWidget *parent)
    : QWidget(parent)
{
    const QColor muted = mutedInk();
    if (!network) {
        // Without the Wi-Fi component nothing is known about the connection: saying "Not Connected"
        // would be a guess.
        QWidget *content =
            column(Gap::none,
                   {aligned(new DuotoneIcon(QStringLiteral("wi_fi_router"), 48, alpha(muted, 128)),
                            Qt::AlignHCenter),
                    padded(centredText(wifiUnavailable ? QStringLiteral("Wi-Fi status unknown")
                                                       : QStringLiteral("Not Connected"),
                                       TextRole::bodyLarge, Ink::muted),
                           {Gap::none, Gap::md, Gap::none, Gap::none}),
                    centredText(wifiUnavailable ? QStringLiteral("This device has no native Wi-Fi component")
                                                : QStringLiteral("Connect to a WiFi network"),
                                TextRole::label, Ink::muted)});
        fillWith(this, frameAround(content, surfaceColor(), std::nullopt, 16, Insets::all(Gap::xl)));
        return;
    }

    const bool insecure = !network->isSecure();
    const QColor tint = insecure ? Coral : Lime;
    QWidget *name = text(network->ssid, TextRole::heading);
    name->setObjectName(QStringLiteral("currentNetworkName"));
    QWidget *head = row(
        Gap::lg, {glyphTile(QStringLiteral("wi_fi_router"), alpha(tint, 40),
                            insecure ? AppColors::errorInk() : AppColors::accentInk(), 56, 28, 16),
                  fill(column(Gap::xs, {name, aligned(new WifiSecurityBadge(network->securityLevel, false),
                                                      Qt::AlignLeft)})),
                  new SignalStrengthIndicator(network->signalStrength)});
    auto item = [](const QString &value, const QString &label) {
        return fill(
            column(Gap::xxs,
                   {aligned(text(value, TextRole::strong, Ink::normal, Wrap::oneLine), Qt::AlignHCenter),
                    aligned(text(label, TextRole::caption, Ink::muted, Wrap::oneLine), Qt::AlignHCenter)}));
    };
    QWidget *details = frameAround(
        row(Gap::none, {item(wifiBandText(network->frequency), QStringLiteral("Frequency")),
                        item(QStringLiteral("%1 dBm").arg(network->signalStrength), QStringLiteral("Signal")),
                        item(shortBssid(network->bssid), QStringLiteral("BSSID"))}),
        highestSurfaceColor(), std::nullopt, 8, Insets::all(Gap::md));
    QList<Item> parts{head, details};
    if (insecure)
        parts << frameAround(
            row(Gap::sm, {icon(QStringLiteral("danger_triangle"), IconSize::small, Ink::danger),
                          fill(text(QStringLiteral("This network is not secure. Use a VPN for protection."),
                                    TextRole::label, Ink::danger))}),
            alpha(Coral, 20), std::nullopt, 8, Insets::all(Gap::md));
    fillWith(this,
             frameAround(column(Gap::lg, parts), surfaceColor(), alpha(tint, 75), 16, Insets::all(Gap::xl)));
}

} // namespace kav::app
