#include "widgets/network/network_widgets.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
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

BrandTextLabel *text(const QString &value, double size, int weight, const QColor &color, bool wrap = false)
{
    auto *label = new BrandTextLabel(value, BrandText::body(size, color, weight));
    label->setWordWrap(wrap);
    if (!wrap)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout *column(QWidget *owner, const QMargins &margins, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// A tile of `size` holding one icon.
NetworkFrame *iconTile(const QString &icon, const QColor &fill, const QColor &ink, int size, int iconSize,
                       double radius)
{
    auto *tile = new NetworkFrame(fill, std::nullopt, radius);
    tile->setFixedSize(size, size);
    auto *layout = column(tile, {}, 0);
    layout->addWidget(new DuotoneIcon(icon, iconSize, ink), 0, Qt::AlignCenter);
    return tile;
}

// A small rounded tag of text on a tinted ground.
NetworkFrame *tag(const QString &value, double size, int weight, const QColor &ink, const QColor &fill,
                  const QMargins &inset)
{
    auto *frame = new NetworkFrame(fill, std::nullopt, 8);
    auto *layout = column(frame, inset, 0);
    auto *label = new BrandTextLabel(value, BrandText::body(size, ink, weight));
    layout->addWidget(label);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return frame;
}

} // namespace

QColor wifiSecurityColor(WifiSecurityLevel level)
{
    switch (level) {
    case WifiSecurityLevel::open:
        return argb(0xFFFF1744);
    case WifiSecurityLevel::wep:
        return argb(0xFFFF5722);
    case WifiSecurityLevel::wpaPsk:
        return argb(0xFFFF9800);
    case WifiSecurityLevel::wpa2Psk:
        return argb(0xFF4CAF50);
    case WifiSecurityLevel::wpa3:
    case WifiSecurityLevel::enterprise:
        return argb(0xFF00D9FF);
    }
    Q_UNREACHABLE();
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

// ---- NetworkFrame

NetworkFrame::NetworkFrame(const QColor &fill, std::optional<QColor> border, double radius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_border(std::move(border)), m_radius(radius)
{
}

void NetworkFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_border ? QPen(*m_border, 1) : Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(box, m_radius, m_radius);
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
    return BrandText::body(m_compact ? 10 : 12, std::nullopt, 700).font();
}

QSize WifiSecurityBadge::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double icon = m_compact ? 12 : 14;
    const QMarginsF inset = m_compact ? QMarginsF(8, 2, 8, 2) : QMarginsF(12, 6, 12, 6);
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
    return BrandText::body(11, std::nullopt, 500).font();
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

    auto *body = new QWidget;
    auto *line = row(14);
    body->setLayout(line);
    line->addWidget(iconTile(QStringLiteral("wi_fi_router"), tileFill, iconInk, 44, 24, 12));

    auto *details = new QVBoxLayout;
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(6);
    auto *nameRow = row(8);
    TextStyle nameStyle = BrandText::body(15, network.isHidden ? muted : surfaceInk(), 600);
    auto *name = new BrandTextLabel(network.displayName(), nameStyle);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (network.isHidden) {
        QFont font = name->font();
        font.setItalic(true);
        name->setFont(font);
    }
    name->setObjectName(QStringLiteral("networkName"));
    nameRow->addWidget(name, 1);
    if (connected)
        nameRow->addWidget(tag(QStringLiteral("Connected"), 10, 500, AppColors::secondaryInk(),
                               alpha(Pink, 40), QMargins(8, 2, 8, 2)));
    details->addLayout(nameRow);
    auto *chips = row(8);
    chips->addWidget(new WifiSecurityBadge(network.securityLevel, true));
    chips->addWidget(tag(wifiBandText(network.frequency), 10, 400, muted,
                         AppColors::withOpacity(surfaceInk(), 0.06), QMargins(6, 2, 6, 2)));
    chips->addStretch(1);
    details->addLayout(chips);
    line->addLayout(details, 1);
    line->addWidget(new SignalStrengthIndicator(network.signalStrength));

    GlassContainer::Params params;
    params.borderRadius = 12;
    params.padding = QMargins(16, 16, 16, 16);
    if (connected)
        params.tintColor = AppColors::secondaryInk();
    else if (insecure)
        params.tintColor = Coral;
    params.onTap = std::move(onTap);
    m_container = new GlassContainer(body, params);
    m_container->setAccessibleName(network.displayName());
    auto *outer = column(this, {}, 0);
    outer->addWidget(m_container);
}

// ---- NetworkThreatCard

NetworkThreatCard::NetworkThreatCard(const NetworkThreat &threat, std::function<void()> onDismiss,
                                     QWidget *parent)
    : QWidget(parent)
{
    const QColor color = networkThreatColor(threat.severity);
    const QColor muted = mutedInk();
    auto *frame = new NetworkFrame(surfaceColor(), alpha(color, 75), 12);
    auto *layout = column(frame, QMargins(16, 16, 16, 16), 12);

    auto *head = row(12);
    auto *bar = new NetworkFrame(color, std::nullopt, 2);
    bar->setFixedSize(4, 36);
    head->addWidget(bar);
    head->addWidget(new DuotoneIcon(networkThreatIcon(threat.type), 24, color));
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(text(threat.title, 14, 700, surfaceInk()));
    auto *severity = new BrandTextLabel(threat.severity.toUpper(), BrandText::label(color, 10, 700));
    severity->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(severity);
    head->addLayout(titles, 1);
    auto *dismiss =
        new IconButton(QStringLiteral("close_circle"), 18, mutedInk, [onDismiss = std::move(onDismiss)] {
            if (onDismiss)
                onDismiss();
        });
    dismiss->setCornerRadius(-1);
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss threat"));
    m_dismiss = dismiss;
    head->addWidget(dismiss, 0, Qt::AlignTop);
    layout->addLayout(head);

    layout->addWidget(text(threat.description, 13, 400, muted, true));

    auto *advice = new NetworkFrame(alpha(color, 20), std::nullopt, 8);
    auto *adviceRow = row(8);
    adviceRow->setContentsMargins(10, 10, 10, 10);
    advice->setLayout(adviceRow);
    adviceRow->addWidget(new DuotoneIcon(QStringLiteral("lightbulb"), 16, color), 0, Qt::AlignTop);
    adviceRow->addWidget(text(threat.recommendation, 12, 400, alpha(color, 204), true), 1);
    layout->addWidget(advice);

    auto *outer = column(this, {}, 0);
    outer->addWidget(frame);
}

// ---- NetworkStatsCard

NetworkStatsCard::NetworkStatsCard(const NetworkSecurityStats &stats, QWidget *parent) : QWidget(parent)
{
    const QColor muted = mutedInk();
    auto *frame = new NetworkFrame(surfaceColor(), std::nullopt, 16);
    auto *layout = column(frame, QMargins(20, 20, 20, 20), 0);
    layout->addWidget(
        new BrandTextLabel(QStringLiteral("Network Security"), BrandText::title({surfaceInk(), 18, 600})));
    layout->addSpacing(20);

    auto item = [&muted](const QString &label, int value, const QString &icon, const QColor &color) {
        auto *tile = new NetworkFrame(alpha(color, 20), std::nullopt, 12);
        auto *line = row(10);
        line->setContentsMargins(12, 12, 12, 12);
        tile->setLayout(line);
        line->addWidget(new DuotoneIcon(icon, 20, color));
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        auto *number = new BrandTextLabel(QString::number(value), BrandText::heading(18, color));
        number->setObjectName(QStringLiteral("statValue"));
        texts->addWidget(number);
        texts->addWidget(text(label, 11, 400, muted));
        line->addLayout(texts, 1);
        return tile;
    };
    const QColor error = AppColors::errorInk();
    auto *first = row(16);
    first->addWidget(
        item(QStringLiteral("Scans"), stats.totalScans, QStringLiteral("radar"), AppColors::secondaryInk()),
        1);
    first->addWidget(item(QStringLiteral("Threats"), stats.threatsDetected, QStringLiteral("danger_triangle"),
                          stats.threatsDetected == 0 ? AppColors::accentInk() : error),
                     1);
    layout->addLayout(first);
    layout->addSpacing(16);
    auto *second = row(16);
    second->addWidget(item(QStringLiteral("Open Networks"), stats.openNetworksFound,
                           QStringLiteral("lock_unlocked"), AppColors::amberInk()),
                      1);
    second->addWidget(item(QStringLiteral("Rogue APs"), stats.evilTwinsDetected, QStringLiteral("shield"),
                           stats.evilTwinsDetected == 0 ? argb(Palette::lilac) : error),
                      1);
    layout->addLayout(second);

    auto *outer = column(this, {}, 0);
    outer->addWidget(frame);
}

// ---- CurrentNetworkCard

CurrentNetworkCard::CurrentNetworkCard(const std::optional<WifiNetwork> &network, bool wifiUnavailable,
                                       QWidget *parent)
    : QWidget(parent)
{
    const QColor muted = mutedInk();
    auto *outer = column(this, {}, 0);
    if (!network) {
        auto *frame = new NetworkFrame(surfaceColor(), std::nullopt, 16);
        auto *layout = column(frame, QMargins(20, 20, 20, 20), 0);
        layout->addWidget(new DuotoneIcon(QStringLiteral("wi_fi_router"), 48, alpha(muted, 128)), 0,
                          Qt::AlignHCenter);
        layout->addSpacing(12);
        // Without the Wi-Fi component nothing is known about the connection: saying "Not Connected"
        // would be a guess.
        layout->addWidget(new BrandTextLabel(wifiUnavailable ? QStringLiteral("Wi-Fi status unknown")
                                                             : QStringLiteral("Not Connected"),
                                             BrandText::body(16, muted)),
                          0, Qt::AlignHCenter);
        layout->addWidget(new BrandTextLabel(wifiUnavailable
                                                 ? QStringLiteral("This device has no native Wi-Fi component")
                                                 : QStringLiteral("Connect to a WiFi network"),
                                             BrandText::body(12, muted)),
                          0, Qt::AlignHCenter);
        outer->addWidget(frame);
        return;
    }

    const bool insecure = !network->isSecure();
    const QColor tint = insecure ? Coral : Lime;
    auto *frame = new NetworkFrame(surfaceColor(), alpha(tint, 75), 16);
    auto *layout = column(frame, QMargins(20, 20, 20, 20), 0);

    auto *head = row(16);
    head->addWidget(iconTile(QStringLiteral("wi_fi_router"), alpha(tint, 40),
                             insecure ? AppColors::errorInk() : AppColors::accentInk(), 56, 28, 16));
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(4);
    auto *name = text(network->ssid, 18, 700, surfaceInk());
    name->setObjectName(QStringLiteral("currentNetworkName"));
    names->addWidget(name);
    names->addWidget(new WifiSecurityBadge(network->securityLevel, false), 0, Qt::AlignLeft);
    head->addLayout(names, 1);
    head->addWidget(new SignalStrengthIndicator(network->signalStrength));
    layout->addLayout(head);
    layout->addSpacing(16);

    auto *detailsBox = new NetworkFrame(highestSurfaceColor(), std::nullopt, 8);
    auto *details = row(0);
    details->setContentsMargins(12, 12, 12, 12);
    detailsBox->setLayout(details);
    auto item = [&muted](const QString &value, const QString &label) {
        auto *box = new QWidget;
        auto *lines = column(box, {}, 2);
        auto *shown = new BrandTextLabel(value, BrandText::body(13, surfaceInk(), 600));
        lines->addWidget(shown, 0, Qt::AlignHCenter);
        lines->addWidget(new BrandTextLabel(label, BrandText::body(10, muted)), 0, Qt::AlignHCenter);
        return box;
    };
    details->addWidget(item(wifiBandText(network->frequency), QStringLiteral("Frequency")), 1);
    details->addWidget(item(QStringLiteral("%1 dBm").arg(network->signalStrength), QStringLiteral("Signal")),
                       1);
    details->addWidget(item(shortBssid(network->bssid), QStringLiteral("BSSID")), 1);
    layout->addWidget(detailsBox);

    if (insecure) {
        layout->addSpacing(12);
        auto *warning = new NetworkFrame(alpha(Coral, 20), std::nullopt, 8);
        auto *line = row(10);
        line->setContentsMargins(12, 12, 12, 12);
        warning->setLayout(line);
        line->addWidget(new DuotoneIcon(QStringLiteral("danger_triangle"), 18, AppColors::errorInk()));
        line->addWidget(text(QStringLiteral("This network is not secure. Use a VPN for protection."), 12, 400,
                             AppColors::errorInk(), true),
                        1);
        layout->addWidget(warning);
    }
    outer->addWidget(frame);
}

} // namespace kav::app
