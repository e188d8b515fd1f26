#include "presentation/widgets/glass_section_header.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kav::app {

namespace {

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

// ---- GlassSectionHeader -----------------------------------------------------------------------------------

namespace {
constexpr QMargins kHeaderSpace{4, 16, 4, 8};
}

GlassSectionHeader::GlassSectionHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTitle(title);
    followBrightness(this, [this] { refresh(); });
}

void GlassSectionHeader::setTitle(const QString &title)
{
    m_title = title;
    m_line.set(title.toUpper(), kitFont(12, 700, 1.2));
    // The text is painted: assistive tools (and screen checks) read it from the accessible name.
    setAccessibleName(title);
    updateGeometry();
    update();
}

void GlassSectionHeader::refresh()
{
    m_ink = AppColors::withOpacity(AppTheme::onSurfaceMuted(this), 0.7);
    update();
}

QSize GlassSectionHeader::sizeHint() const
{
    return QSize(int(std::ceil(m_line.naturalWidth())) + kHeaderSpace.left() + kHeaderSpace.right(),
                 int(std::ceil(m_line.height())) + kHeaderSpace.top() + kHeaderSpace.bottom());
}

QSize GlassSectionHeader::minimumSizeHint() const
{
    return QSize(kHeaderSpace.left() + kHeaderSpace.right(), sizeHint().height());
}

void GlassSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF textBox = QRectF(rect()).marginsRemoved(QMarginsF(kHeaderSpace));
    painter.setFont(m_line.font());
    painter.setPen(m_ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_line.shown(textBox.width()));
}

void GlassSectionHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeEvent(event))
        refresh();
}

// ---- GlassDivider -----------------------------------------------------------------------------------------

GlassDivider::GlassDivider(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(17);
    followBrightness(this, [this] { update(); });
}

QColor GlassDivider::lineColor() const
{
    return AppTheme::themeOf(this).scheme.outline;
}

QSize GlassDivider::sizeHint() const
{
    return QSize(0, 17);
}

void GlassDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 8, width(), 1), lineColor());
}

void GlassDivider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeEvent(event))
        update();
}

} // namespace kav::app
