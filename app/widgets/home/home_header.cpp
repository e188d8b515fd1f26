#include "widgets/home/home_header.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/decoration.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace kav::app {

// ---- ProductIcon

ProductIcon::ProductIcon(int side, QWidget *parent) : QWidget(parent), m_renderer(new QSvgRenderer(this))
{
    setObjectName(QStringLiteral("productIcon"));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString path = filePath();
    if (!QFileInfo::exists(path) || !m_renderer->load(path))
        qWarning().noquote() << "ProductIcon: cannot read" << path;
}

QString ProductIcon::filePath()
{
    return QDir(IconSet::assetsPath()).filePath(QStringLiteral("branding/kavandor_icon.svg"));
}

bool ProductIcon::isLoaded() const
{
    return m_renderer->isValid();
}

void ProductIcon::paintEvent(QPaintEvent *)
{
    if (!m_renderer->isValid())
        return;
    // Drawn from the SVG once per size and pixel ratio, not at every repaint of the header.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != dpr) {
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.fill(Qt::transparent);
        QPainter svg(&m_picture);
        svg.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&svg, QRectF(QPointF(0, 0), QSizeF(pixels)));
        svg.end();
        m_picture.setDevicePixelRatio(dpr);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_picture);
}

// ---- HeaderIconAction

HeaderIconAction::HeaderIconAction(const QString &iconName, const QString &label,
                                   std::function<QColor()> color, QWidget *parent)
    : Pressable({}, parent), m_iconName(iconName), m_color(std::move(color))
{
    setFeedback(Feedback::tint);
    setCornerRadius(-1);
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    followBrightness(this, [this] { update(); });
}

QSize HeaderIconAction::sizeHint() const
{
    // A comfortable target around the glyph.
    const int side = static_cast<int>(std::ceil(kIconSize)) + 10;
    return {side, side};
}

void HeaderIconAction::paintFace(QPainter &painter)
{
    if (isDown())
        painter.setOpacity(0.6);
    const QColor ink = m_color ? m_color() : AppTheme::onSurface(this);
    const QPixmap glyph = IconSet::pixmap(m_iconName, kIconSize, ink, devicePixelRatioF());
    if (glyph.isNull())
        return;
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
}

// ---- HomeHeader

HomeHeader::HomeHeader(Actions actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeHeader"));
    m_menu = new GlassBackButton(QStringLiteral("hamburger_menu"), actions.openMenu);
    m_menu->setObjectName(QStringLiteral("homeMenuButton"));
    m_menu->setToolTip(QStringLiteral("Menu"));
    m_menu->setAccessibleName(QStringLiteral("Menu"));

    m_shield = new HeaderIconAction(QStringLiteral("shield_check"), QStringLiteral("Detection coverage"),
                                    actions.shieldColor);
    m_shield->setObjectName(QStringLiteral("coverageShield"));
    connect(m_shield, &QAbstractButton::clicked, this, [open = actions.openPermissionSetup] {
        if (open)
            open();
    });
    m_about = new HeaderIconAction(QStringLiteral("info_circle"), QStringLiteral("About Kavandor"),
                                   [this] { return AppTheme::onSurfaceMuted(this); });
    m_about->setObjectName(QStringLiteral("aboutAction"));
    connect(m_about, &QAbstractButton::clicked, this, [open = actions.openAbout] {
        if (open)
            open();
    });

    m_pill = new GlassTitlePill(QStringLiteral("Kavandor"), {m_shield, m_about});
    m_pill->setObjectName(QStringLiteral("homeTitlePill"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    row->addWidget(m_pill, 1);
    setFixedHeight(GlassTitlePill::pillHeight);
}

void HomeHeader::refreshShield()
{
    m_shield->update();
}

// ---- HeaderScrim

HeaderScrim::HeaderScrim(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeHeaderScrim"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void HeaderScrim::setPageColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void HeaderScrim::place(int x, int width, const QWidget *header)
{
    m_header = header;
    const int solid = header ? header->geometry().bottom() + 1 : 0;
    setGeometry(x, 0, std::max(0, width), solid + kFade);
}

void HeaderScrim::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int solid = std::max(0, height() - kFade);
    painter.fillRect(QRect(0, 0, width(), solid), m_color);
    QLinearGradient fade(0, solid, 0, height());
    QColor clear = m_color;
    clear.setAlpha(0);
    fade.setColorAt(0, m_color);
    fade.setColorAt(1, clear);
    painter.fillRect(QRect(0, solid, width(), kFade), fade);

    // The header's shadow where it falls on the solid part.
    if (auto *header = qobject_cast<const HomeHeader *>(m_header.data())) {
        const QWidget *pill = header->titlePill();
        const QRect box(pill->mapTo(header, QPoint(0, 0)) + header->pos() - pos(), pill->size());
        painter.setClipRect(QRect(0, 0, width(), solid));
        painter.setRenderHint(QPainter::Antialiasing);
        paintBoxShadow(painter, box, BoxDecoration::Shape::Rectangle, box.height() / 2.0,
                       GlassTheme::shadow(m_color.lightness() < 128));
    }
}

void HeaderScrim::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // content hidden here takes no clicks
}

} // namespace kav::app
