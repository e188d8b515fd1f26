#include "presentation/widgets/glass_badge.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kav::app {

namespace {

constexpr int kBadgePadH = 10;
constexpr int kBadgePadV = 5;

// Text of the kit's own widgets takes the theme's family.
QFont kitFont(double size, int weight, std::optional<double> letterSpacing = std::nullopt)
{
    return TextStyle{Brand::fontSans(), size, Brand::weight(weight), QColor(), letterSpacing, std::nullopt}
        .font();
}

bool themeEvent(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
           event->type() == QEvent::ParentChange;
}

} // namespace

// ---- GlassBadge -------------------------------------------------------------------------------------------

GlassBadge::GlassBadge(const QString &text, const QColor &color, double fontSize, QWidget *parent)
    : QWidget(parent), m_color(color), m_fontSize(fontSize)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_line.set(text, kitFont(m_fontSize, 600));
    // The text is painted: assistive tools (and screen checks) read it from the accessible name.
    setAccessibleName(text);
    followBrightness(this, [this] { refresh(); });
}

void GlassBadge::setText(const QString &text)
{
    m_line.set(text, m_line.font());
    setAccessibleName(text);
    updateGeometry();
    update();
}

void GlassBadge::setColor(const QColor &color)
{
    m_color = color;
    refresh();
}

void GlassBadge::refresh()
{
    m_ink = AppColors::glyphInk(m_color);
    m_decoration = GlassTheme::badgeGlassDecoration(m_color);
    update();
}

QSize GlassBadge::sizeHint() const
{
    return QSize(int(std::ceil(m_line.naturalWidth())) + 2 * kBadgePadH,
                 int(std::ceil(m_line.height())) + 2 * kBadgePadV);
}

QSize GlassBadge::minimumSizeHint() const
{
    const QFontMetricsF fm(m_line.font());
    return QSize(int(std::ceil(fm.horizontalAdvance(QChar(0x2026)))) + 2 * kBadgePadH, sizeHint().height());
}

void GlassBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDecoration(painter, QRectF(rect()), m_decoration);
    const QRectF textBox = QRectF(rect()).adjusted(kBadgePadH, kBadgePadV, -kBadgePadH, -kBadgePadV);
    painter.setFont(m_line.font());
    painter.setPen(m_ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_line.shown(textBox.width()));
}

void GlassBadge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeEvent(event))
        refresh();
}

} // namespace kav::app
