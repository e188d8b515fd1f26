#include "screens/trust/trust_widgets.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/duotone_icon.h"

#include <QPainter>

namespace kav::app {

TrustIconTile::TrustIconTile(const QString &icon, std::function<QColor()> color, qreal radius, QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_radius(radius)
{
    setFixedSize(44, 44);
    m_icon = new DuotoneIcon(icon, 22, m_color(), this);
    m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
    connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, this, [this] { refresh(); });
}

void TrustIconTile::refresh()
{
    m_icon->setColor(m_color());
    update();
}

void TrustIconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withAlpha(m_color(), 30));
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace kav::app
