#include "widgets/dashboard/connection_indicator.h"

#include "core/clock.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "utils/relative_time.h"
#include "widgets/dashboard/dashboard_parts.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kav::app {

namespace {

bool isTransitional(WebSocketState state)
{
    return state == WebSocketState::connecting || state == WebSocketState::reconnecting;
}

// An 8 x 8 dot; when `glow`, a soft halo of the colour at 50 % around it.
class StateDot : public QWidget {
public:
    StateDot(const QColor &color, bool glow, QWidget *parent = nullptr)
        : QWidget(parent), m_color(color), m_glow(glow)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(glow ? 16 : 8, glow ? 16 : 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(Qt::NoPen);
        if (m_glow) {
            QRadialGradient halo(centre, 8);
            halo.setColorAt(0.4, AppColors::withOpacity(m_color, 0.5));
            halo.setColorAt(1.0, AppColors::withOpacity(m_color, 0));
            painter.setBrush(halo);
            painter.drawEllipse(centre, 8, 8);
        }
        painter.setBrush(m_color);
        painter.drawEllipse(centre, 4, 4);
    }

private:
    QColor m_color;
    bool m_glow;
};

// A label and value line of the details box: the muted label, the value on the right in its colour.
QWidget *detailLine(const QString &name, const QString &label, const QString &value, const QColor &valueColor)
{
    auto *shown = new TextLabel(value, BrandText::body(TypeSize::label, valueColor, 500));
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QWidget *line = row(Gap::md, {text(label, TextRole::label, Ink::muted, Wrap::oneLine), fill(shown)});
    line->setObjectName(name);
    return line;
}

} // namespace

QString connectionStatusText(const ConnectionHealth &health)
{
    if (!health.hasNetwork)
        return QStringLiteral("No network");
    switch (health.state) {
    case WebSocketState::connected:
        return QStringLiteral("Connected");
    case WebSocketState::connecting:
        return QStringLiteral("Connecting...");
    case WebSocketState::reconnecting:
        return QStringLiteral("Reconnecting...");
    case WebSocketState::error:
        return QStringLiteral("Connection error");
    case WebSocketState::disconnected:
        break;
    }
    return QStringLiteral("Disconnected");
}

QString connectionStateIcon(WebSocketState state)
{
    if (state == WebSocketState::error)
        return QStringLiteral("danger_circle");
    if (isTransitional(state))
        return QStringLiteral("refresh");
    return QStringLiteral("cloud_storage");
}

// --- PulsingDot

PulsingDot::PulsingDot(const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pulsingDot"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(8, 8);
    // 0.4 -> 1.0 -> 0.4 over two seconds, ease in-out each way.
    m_animation->setDuration(2000);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(2.0);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        const double leg = t <= 1.0 ? t : 2.0 - t;
        m_opacity = 0.4 + 0.6 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(leg);
        update();
    });
    m_animation->start();
}

void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(m_color, m_opacity * m_color.alphaF()));
    painter.drawEllipse(QRectF(rect()));
}

// --- ConnectionIndicator

ConnectionIndicator::ConnectionIndicator(WebSocketState state, bool, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("connectionIndicator"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QColor color = connectionStateColor(state);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::sm, Space::xs, Space::sm, Space::xs);
    row->setSpacing(Space::xs);
    if (isTransitional(state)) {
        row->addWidget(new PulsingDot(color), 0, Qt::AlignVCenter);
        row->addWidget(new Spinner(12, 1.5, AppTheme::of(AppColors::uiBrightness()).progress.color), 0,
                       Qt::AlignVCenter);
    } else {
        row->addWidget(new StateDot(color, state == WebSocketState::connected), 0, Qt::AlignVCenter);
        row->addWidget(new DuotoneIcon(state == WebSocketState::error ? QStringLiteral("danger_circle")
                                                                      : QStringLiteral("cloud_storage"),
                                       14, color),
                       0, Qt::AlignVCenter);
    }
}

void ConnectionIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(connectionStateColor(m_state), 0.2));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// --- ConnectionHealthCard

ConnectionHealthCard::ConnectionHealthCard(const ConnectionHealth &health, std::function<void()> onConnect,
                                           std::function<void()> onDisconnect, QWidget *parent)
    : GlassCard(nullptr,
                GlassCard::Params{
                    QMargins(Space::lg, Space::lg, Space::lg, Space::lg), QMargins(0, 0, 0, 0), {}, {}},
                parent)
{
    setObjectName(QStringLiteral("connectionHealthCard"));
    const QColor stateColor = connectionStateColor(health.state);
    const QColor muted = mutedInk();
    auto *content = transparentWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::lg);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(Space::md);
    auto *iconBox = new DashBox(DashBox::fill(AppColors::withOpacity(stateColor, 0.2), 12));
    iconBox->setObjectName(QStringLiteral("stateIconBox"));
    iconBox->setFixedSize(48, 48);
    auto *iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new DuotoneIcon(connectionStateIcon(health.state), 24, stateColor);
    icon->setObjectName(QStringLiteral("stateIcon"));
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    header->addWidget(iconBox);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::xxs);
    titles->addWidget(new TextLabel(QStringLiteral("Connection Status"), BrandText::title()));
    auto *status = new TextLabel(connectionStatusText(health), BrandText::body(TypeSize::small, stateColor));
    status->setObjectName(QStringLiteral("connectionStatusText"));
    titles->addWidget(status);
    header->addLayout(titles, 1);
    header->addWidget(new ConnectionIndicator(health.state, true), 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Details.
    auto *details = new DashBox(DashBox::fill(AppColors::withOpacity(surfaceInk(), 0.06), 8));
    details->setObjectName(QStringLiteral("connectionDetails"));
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    detailsLayout->setSpacing(Space::sm);
    const QDateTime now = Clock::instance().now();
    detailsLayout->addWidget(detailLine(QStringLiteral("detailNetwork"), QStringLiteral("Network"),
                                        health.networkTypeText(),
                                        health.hasNetwork ? AppColors::accentInk() : AppColors::errorInk()));
    detailsLayout->addWidget(detailLine(QStringLiteral("detailEvents"), QStringLiteral("Events Received"),
                                        QString::number(health.eventsReceived), AppColors::secondaryInk()));
    if (health.lastEventTime)
        detailsLayout->addWidget(detailLine(QStringLiteral("detailLastEvent"), QStringLiteral("Last Event"),
                                            formatTimeAgo(*health.lastEventTime, now), muted));
    if (health.lastHealthCheck)
        detailsLayout->addWidget(detailLine(QStringLiteral("detailLastCheck"), QStringLiteral("Last Check"),
                                            formatTimeAgo(*health.lastHealthCheck, now), muted));
    column->addWidget(details);

    // The action.
    if (!health.isConnected) {
        m_action = new DashButton(QStringLiteral("Connect"), QStringLiteral("link"),
                                  {argb(Palette::pink), Brand::onPink(), 18}, std::move(onConnect));
        m_action->setEnabled(health.hasNetwork);
    } else {
        m_action = new DashButton(QStringLiteral("Disconnect"), QStringLiteral("close_circle"),
                                  {QColor(), AppColors::secondaryInk(), 18}, std::move(onDisconnect));
    }
    m_action->setObjectName(QStringLiteral("connectionActionButton"));
    column->addWidget(m_action);
    setChild(content);
}

} // namespace kav::app
