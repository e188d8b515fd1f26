#include "presentation/widgets/duotone_icon.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kav::app {

namespace {
int boxSide(qreal size)
{
    return std::max(0, static_cast<int>(std::ceil(size - 1e-6)));
}
} // namespace

DuotoneIcon::DuotoneIcon(const QString &iconName, qreal size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_iconName(iconName), m_size(size), m_color(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(boxSide(m_size), boxSide(m_size));
}

void DuotoneIcon::setIconName(const QString &iconName)
{
    if (m_iconName == iconName)
        return;
    m_iconName = iconName;
    update();
}

void DuotoneIcon::setIconSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setFixedSize(boxSide(m_size), boxSide(m_size));
    update();
}

void DuotoneIcon::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

QColor DuotoneIcon::effectiveColor() const
{
    if (m_color && m_color->isValid())
        return *m_color;
    const ThemeData &theme = AppTheme::themeOf(this);
    if (theme.iconColor.isValid())
        return theme.iconColor;
    return AppTheme::onSurface(this);
}

QSize DuotoneIcon::sizeHint() const
{
    return QSize(boxSide(m_size), boxSide(m_size));
}

QSize DuotoneIcon::minimumSizeHint() const
{
    return sizeHint();
}

void DuotoneIcon::paintEvent(QPaintEvent *)
{
    if (!(m_size > 0))
        return;
    const QPixmap glyph = IconSet::pixmap(m_iconName, m_size, effectiveColor(), devicePixelRatioF());
    if (glyph.isNull())
        return;
    QPainter painter(this);
    const QSizeF logical = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), glyph);
}

void DuotoneIcon::changeEvent(QEvent *event)
{
    // The theme's colours reach the widget through its palette and style.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace kav::app
