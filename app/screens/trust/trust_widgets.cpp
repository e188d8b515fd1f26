#include "screens/trust/trust_widgets.h"

#include "presentation/kit/page_scroll.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

BrandTextLabel *trustLabel(TrustRestyles &restyles, const QString &text, std::function<TextStyle()> style,
                           bool wrap)
{
    auto *label = new BrandTextLabel;
    label->setWordWrap(wrap);
    label->setPlainText(text);
    restyles << [label, style = std::move(style)] { label->setStyle(style()); };
    return label;
}

void placeTrustPage(QWidget *screen, const QString &title, QWidget *content, const TrustRestyles &restyles)
{
    QScrollArea *scroll =
        makePageScroll(content, QMargins(Space::lg, Space::sm, Space::lg, Space::xxl + Space::xs));
    hostCardShadows(content, scroll->widget());
    auto *page = new GlassPage(title, scroll);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    for (const auto &restyle : restyles)
        restyle();
    followBrightness(screen, [restyles] {
        for (const auto &restyle : restyles)
            restyle();
    });
}

TrustIconTile::TrustIconTile(const QString &icon, std::function<QColor()> color, qreal radius,
                             QWidget *parent)
    : QWidget(parent), m_color(std::move(color)), m_radius(radius)
{
    setFixedSize(44, 44);
    m_icon = new DuotoneIcon(icon, 22, m_color(), this);
    m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
    followBrightness(this, [this] { refresh(); });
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
