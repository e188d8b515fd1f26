#include "presentation/widgets/glass_gradient_background.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

GlassGradientBackground::GlassGradientBackground(bool isDark, QWidget *child, QWidget *parent)
    : GlassGradientBackground(child, parent)
{
    setDark(isDark);
}

GlassGradientBackground::GlassGradientBackground(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
    followBrightness(this, [this] { refresh(); });
}

bool GlassGradientBackground::isDark() const
{
    return m_isDark.value_or(AppTheme::isDark(this));
}

void GlassGradientBackground::setDark(std::optional<bool> isDark)
{
    m_isDark = isDark;
    refresh();
}

void GlassGradientBackground::setChild(QWidget *child)
{
    kav::app::setChild(this, m_child, child);
}

void GlassGradientBackground::refresh()
{
    setGlassBackdropSource(this, false, isDark());
    update();
}

void GlassGradientBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const bool dark = isDark();
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_cache.size() != pixels || m_cacheDark != dark || m_cache.devicePixelRatio() != dpr) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.setDevicePixelRatio(dpr);
        QPainter p(&m_cache);
        paintPageBackground(p, QRectF(rect()), dark);
        m_cacheDark = dark;
    }
    const QRect area = event->rect();
    painter.drawImage(QRectF(area), m_cache,
                      QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
}

void GlassGradientBackground::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

} // namespace kav::app
