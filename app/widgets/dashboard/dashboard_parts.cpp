#include "widgets/dashboard/dashboard_parts.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {
QFont dashButtonFont();
}

QColor dashboardSeverityColor(SeverityLevel level)
{
    // The rows grey out everything below medium.
    return color(score(level) >= score(SeverityLevel::medium) ? level : SeverityLevel::info);
}

QColor connectionStateColor(WebSocketState state)
{
    switch (state) {
    case WebSocketState::connected:
        return AppColors::accentInk();
    case WebSocketState::connecting:
    case WebSocketState::reconnecting:
        return AppColors::amberInk();
    case WebSocketState::error:
        return AppColors::errorInk();
    case WebSocketState::disconnected:
        break;
    }
    return argb(kDashboardGrey);
}

// --- DashBox

DashBox::DashBox(const BoxDecoration &decoration, QWidget *parent) : QWidget(parent), m_decoration(decoration)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void DashBox::setDecoration(const BoxDecoration &decoration)
{
    m_decoration = decoration;
    update();
}

BoxDecoration DashBox::fill(const QColor &color, double radius)
{
    BoxDecoration d;
    d.color = color;
    d.radius = radius;
    return d;
}

BoxDecoration DashBox::circle(const QColor &color, const QColor &border)
{
    BoxDecoration d;
    d.shape = BoxDecoration::Shape::Circle;
    d.color = color;
    if (border.isValid()) {
        d.borderColor = border;
        d.borderWidth = 1;
    }
    return d;
}

void DashBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintDecoration(painter, QRectF(rect()), m_decoration);
}

// --- DashTapRow

DashTapRow::DashTapRow(std::function<void()> onTap, bool bottomHairline, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_hairline(bottomHairline)
{
    // A button keeps at least its preferred width; a row's texts come from the backend and are cut
    // to the room there is, so the row may be as narrow as the page.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
}

void DashTapRow::paintFace(QPainter &painter)
{
    if (m_hairline) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Brand::border(), 1));
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        painter.restore();
    }
}

// --- DashButton

DashButton::DashButton(const QString &label, const QString &icon, const Look &look,
                       std::function<void()> onTap, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_label(label), m_icon(icon), m_look(look)
{
    setFeedback(Feedback::none);
    setCornerRadius(12);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {
QFont dashButtonFont()
{
    return BrandText::title({std::nullopt, TypeSize::bodyLarge, 600}).font();
}
} // namespace

QSize DashButton::sizeHint() const
{
    const QFontMetricsF metrics(dashButtonFont());
    return {int(std::ceil(metrics.horizontalAdvance(m_label) + m_look.iconSize + 8 + 48)), 48};
}

QSize DashButton::minimumSizeHint() const
{
    return {int(m_look.iconSize) + 24, 48};
}

void DashButton::paintFace(QPainter &painter)
{
    const bool pressed = isDown();
    const bool hovered = isHovered();
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isOutlined()) {
        painter.setPen(QPen(m_look.foreground, 1));
        painter.setBrush(pressed   ? AppColors::withOpacity(m_look.foreground, 0.12)
                         : hovered ? AppColors::withOpacity(m_look.foreground, 0.06)
                                   : QColor(Qt::transparent));
    } else {
        painter.setPen(Qt::NoPen);
        QColor fill = m_look.fill;
        if (isEnabled() && (pressed || hovered))
            fill = AppColors::lerp(fill, m_look.foreground, pressed ? 0.14 : 0.07);
        painter.setBrush(fill);
    }
    painter.drawRoundedRect(box, 12, 12);

    const QFont font = dashButtonFont();
    const QFontMetricsF metrics(font);
    const double iconSize = m_look.iconSize;
    const double gap = 8;
    const double available = width() - 24 - iconSize - gap;
    const QString text = metrics.elidedText(m_label, Qt::ElideRight, std::max(0.0, available));
    const double contentWidth = iconSize + gap + metrics.horizontalAdvance(text);
    double x = (width() - contentWidth) / 2;
    const QPixmap icon = IconSet::pixmap(m_icon, iconSize, m_look.foreground, devicePixelRatioF());
    painter.drawPixmap(QPointF(x, (height() - iconSize) / 2), icon);
    x += iconSize + gap;
    painter.setFont(font);
    painter.setPen(m_look.foreground);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// --- helpers

QWidget *makeBusyBody(double padding, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("busyBody"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(body);
    const int p = int(padding);
    layout->setContentsMargins(p, p, p, p);
    layout->addWidget(new Spinner(36, 2, AppColors::accentInk()), 0, Qt::AlignCenter);
    return body;
}

QWidget *makeNoticeBody(const QString &icon, double iconSize, const QColor &iconColor,
                        const QList<QPair<QString, TextStyle>> &lines)
{
    QList<Item> items{aligned(new DuotoneIcon(icon, iconSize, iconColor), Qt::AlignHCenter)};
    for (const auto &[line, style] : lines) {
        auto *label = new TextLabel(line, style, 2);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        items << label;
    }
    QWidget *body = column(Gap::xs, items);
    body->setObjectName(QStringLiteral("emptyState"));
    auto *layout = static_cast<QVBoxLayout *>(body->layout());
    layout->setContentsMargins(0, Space::lg, 0, Space::lg);
    layout->insertSpacing(1, Space::xs); // a little more room under the icon
    return body;
}

GlassCard::Params dashCardParams()
{
    GlassCard::Params params;
    params.padding = QMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    params.margin = QMargins(0, 0, 0, 0);
    return params;
}

DashBox *dashHeaderTile(const QString &icon, const QColor &tile, const QColor &ink)
{
    auto *box = new DashBox(DashBox::fill(AppColors::withOpacity(tile, 0.2), 8));
    box->setFixedSize(36, 36);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DuotoneIcon(icon, 20, ink), 0, Qt::AlignCenter);
    return box;
}

} // namespace kav::app
