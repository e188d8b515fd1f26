#include "presentation/widgets/on_device_trust_badge.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace kav::app {

namespace {
constexpr int kPadH = 12;
constexpr int kPadV = 7;
constexpr double kIconSize = 15;
constexpr double kGap = 6;
constexpr double kTextSize = 11.5;
} // namespace

OnDeviceTrustBadge::OnDeviceTrustBadge(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followBrightness(this, [this] { refresh(); });
}

void OnDeviceTrustBadge::refresh()
{
    m_ink = AppColors::accentInk();
    m_decoration = Brand::glass();
    m_line.set(QString::fromUtf8(text), BrandText::label(m_ink, kTextSize).font());
    updateGeometry();
    update();
}

QSize OnDeviceTrustBadge::sizeHint() const
{
    const double content = std::max(kIconSize, m_line.height());
    return QSize(int(std::ceil(kIconSize + kGap + m_line.naturalWidth())) + 2 * kPadH,
                 int(std::ceil(content)) + 2 * kPadV);
}

QSize OnDeviceTrustBadge::minimumSizeHint() const
{
    return sizeHint();
}

void OnDeviceTrustBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDecoration(painter, QRectF(rect()), m_decoration);
    const QRectF content = QRectF(rect()).adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const QPixmap glyph = IconSet::pixmap(QString::fromLatin1(iconName), kIconSize, m_ink,
                                          painter.device()->devicePixelRatioF());
    const double iconTop = content.top() + (content.height() - kIconSize) / 2;
    painter.drawPixmap(QPointF(content.left(), iconTop), glyph);
    const QRectF textBox = content.adjusted(kIconSize + kGap, 0, 0, 0);
    painter.setFont(m_line.font());
    painter.setPen(m_ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_line.shown(textBox.width()));
}

void OnDeviceTrustBadge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

} // namespace kav::app
