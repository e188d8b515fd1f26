#include "presentation/widgets/glass_gradient_background.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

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

void GlassGradientBackground::paintEvent(QPaintEvent *)
{
    // Painted straight into the window, clipped to the exposed area: a few gradient fills cost less
    // than keeping a picture of the whole page (several megabytes at window size) and copying it.
    QPainter painter(this);
    paintPageBackground(painter, QRectF(rect()), isDark());
}

void GlassGradientBackground::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

} // namespace kav::app
