#include "presentation/theme/brand_glass.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kav::app {

BrandGlass::BrandGlass(QWidget *content, const QMargins &padding, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (content)
        setContent(content);
}

void BrandGlass::setContent(QWidget *content)
{
    auto *box = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = box->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    box->addWidget(content);
}

void BrandGlass::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const bool isDark = AppTheme::isDark(this);

    // The shadow falls outside the panel; widgets paint clipped to themselves, so the caller leaves
    // room around the panel (or a parent paints the shadow with paintShadow()).
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    paintShadow(p, shape, Brand::shadow());

    QWidget *page = m_page ? m_page : window();
    const QRectF inPage(QPointF(mapTo(page, QPoint(0, 0))), box.size());
    BackdropCache::instance().paintBackdrop(p, box, inPage, radius, page->size(), isDark, Brand::blur());

    BoxDecoration panel;
    panel.color = Brand::glassFill();
    panel.radius = radius;
    paintDecoration(p, box, panel);

    const GlassTopEdgePainter edge{radius, Brand::topEdge(),
                                   isDark ? argb(Palette::transparent) : argb(0x8CFFFFFF), false};
    edge.paint(p, box.size());
    SpectrumBorderPainter{radius, 1.5}.paint(p, box.size());
}

} // namespace kav::app
