#include "widgets/home/pulse_pellin.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/decoration.h"
#include "presentation/widgets/frame_ticker.h"
#include "presentation/widgets/kept_backdrop.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kav::app {

bool MotionPreference::reduceMotion()
{
    if (s_override)
        return *s_override;
    const QString value = qEnvironmentVariable("KAV_REDUCE_MOTION").trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"yes" || value == u"on";
}

void MotionPreference::setReduceMotionOverride(std::optional<bool> reduce)
{
    s_override = reduce;
}

// --- PulsePellin

PulsePellin::PulsePellin(const QString &icon, const QColor &color, const QColor &ink, bool active, qreal size,
                         std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_ink(ink), m_active(active), m_size(size),
      m_onTap(std::move(onTap)), m_controller(new FrameTicker(this, kEveryNthFrame)),
      m_press(new QVariantAnimation(this)), m_backdrop(new KeptBackdrop(this, m_controller))
{
    setObjectName(QStringLiteral("pulsePellin"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(1.6 * size));
    setFixedSize(side, side);

    connect(m_controller, &FrameTicker::tick, this, &PulsePellin::nextFrame);
    connect(m_backdrop, &KeptBackdrop::dropped, this, &PulsePellin::dropComposed);

    m_press->setDuration(kPressMs);
    m_press->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toDouble();
        update();
    });

    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
}

QSize PulsePellin::sizeHint() const
{
    const int side = int(std::ceil(1.6 * m_size));
    return {side, side};
}

QRectF PulsePellin::globeRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size};
}

bool PulsePellin::isPulsing() const
{
    return m_controller->isTicking();
}

void PulsePellin::setLook(const QString &icon, const QColor &color, const QColor &ink)
{
    if (icon == m_icon && color == m_color && ink == m_ink)
        return;
    m_icon = icon;
    m_color = color;
    m_ink = ink;
    m_globe = QImage();
    update();
}

void PulsePellin::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    updateAnimation();
    update();
}

void PulsePellin::nextFrame()
{
    const double before = m_value;
    m_value = double(m_controller->elapsedMs() % kPeriodMs) / kPeriodMs;
    if (visibleRegion().isEmpty()) // scrolled out of its view: nothing to draw
        return;
    m_backdrop->keep();
    // Only the square of the largest ring, then or now, changes: for most of a cycle that leaves
    // out whatever lies over the edge of the footprint (the floating header).
    double largest = m_size;
    for (const double value : {before, m_value}) {
        for (const double phase : {0.0, 0.5})
            largest = std::max(largest, m_size * (1 + 0.55 * std::fmod(value + phase, 1.0)));
    }
    const double half = largest / 2 + 3;
    const QPointF centre = QRectF(rect()).center();
    update(QRectF(centre - QPointF(half, half), QSizeF(2 * half, 2 * half)).toAlignedRect() & rect());
}

void PulsePellin::dropComposed()
{
    m_backdropImage = QImage();
    m_base = QImage();
    m_frame = QImage();
    m_ringSpans.clear();
}

void PulsePellin::updateAnimation()
{
    m_controller->setWanted(ringsShown());
    if (!ringsShown())
        m_value = 0;
}

void PulsePellin::showEvent(QShowEvent *event)
{
    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
    QWidget::showEvent(event);
}

void PulsePellin::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        m_reduceMotion = MotionPreference::reduceMotion();
        updateAnimation();
        m_globe = QImage();
        update();
    }
    QWidget::changeEvent(event);
}

void PulsePellin::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_press->stop();
    m_press->setStartValue(m_scale);
    m_press->setEndValue(pressed ? kPressedScale : 1.0);
    m_press->start();
    update();
}

void PulsePellin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && globeRect().contains(event->position())) {
        setPressed(true);
        event->accept();
        return;
    }
    event->ignore();
}

void PulsePellin::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    setPressed(false);
    event->accept();
    if (globeRect().contains(event->position()) && m_onTap)
        m_onTap();
}

const QImage &PulsePellin::globePicture(qreal devicePixelRatio)
{
    if (!m_globe.isNull() && m_globePressed == m_pressed && m_globe.devicePixelRatio() == devicePixelRatio)
        return m_globe;
    // The whole footprint: the glow reaches beyond the globe.
    QImage picture((QSizeF(size()) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(QRectF(rect()).center());
    const QRectF globe(-m_size / 2, -m_size / 2, m_size, m_size);
    BoxDecoration decoration;
    decoration.shape = BoxDecoration::Shape::Circle;
    decoration.color = AppColors::withAlpha(m_color, 28);
    decoration.borderColor = AppColors::withAlpha(m_color, 90);
    decoration.borderWidth = 2;
    decoration.shadows = {BoxShadow{AppColors::withAlpha(m_color, m_pressed ? 40 : 70), QPointF(0, 0),
                                    m_pressed ? 14.0 : 26.0, 1}};
    paintDecoration(painter, globe, decoration);
    const qreal iconSize = 0.42 * m_size;
    const QPixmap icon = IconSet::pixmap(m_icon, iconSize, m_ink, devicePixelRatio);
    painter.drawPixmap(QRectF(-iconSize / 2, -iconSize / 2, iconSize, iconSize), icon, QRectF(icon.rect()));
    painter.end();
    m_globe = picture;
    m_globePressed = m_pressed;
    return m_globe;
}

namespace {

// Every other byte of a pixel: blue and red, or shifted up by a byte, green and alpha.
constexpr uint kEvenBytes = 0xff00ff;

// x * a / 255 per channel, rounded as the painter's source-over blend does it.
inline QRgb byteMul(QRgb x, uint a)
{
    uint rb = (x & kEvenBytes) * a;
    rb = ((rb + ((rb >> 8) & kEvenBytes) + 0x800080) >> 8) & kEvenBytes;
    uint ag = ((x >> 8) & kEvenBytes) * a;
    ag = (ag + ((ag >> 8) & kEvenBytes) + 0x800080) & (kEvenBytes << 8);
    return ag | rb;
}

} // namespace

const QImage &PulsePellin::composeFrame(qreal dpr)
{
    const QImage &base = backdropWithGlobe(dpr);
    if (!ringsShown())
        return base;

    // The rings lie under the glow of the globe. Outside their bands a frame is the page with the
    // globe over it, composed once; inside them each pixel is worked out from the page, the rings
    // and the globe's picture: the rings blended onto the page in turn, the globe laid over that as
    // the painter lays a picture (premultiplied source-over).
    const int w = base.width();
    const int h = base.height();
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double halfStroke = 0.75 * dpr;
    struct Ring {
        double radius;
        QRgb color; // premultiplied
    };
    Ring rings[2];
    for (int i = 0; i < 2; ++i) {
        const double t = std::fmod(m_value + 0.5 * i, 1.0);
        const QColor c = AppColors::withAlpha(m_color, int(std::lround((1 - t) * 96)));
        rings[i] = {m_size * (1 + 0.55 * t) / 2 * dpr, qPremultiply(c.rgba())};
    }
    const QImage &page = backdropOnly(dpr);
    const QImage &globe = globePicture(dpr);
    // The frame is kept from one tick to the next: only the pixels the last rings changed go back to
    // the composed page and globe (the whole picture only when that changed).
    if (m_frame.size() != base.size() || m_frame.format() != base.format() ||
        m_frameBase != base.cacheKey()) {
        m_frame = base.copy();
        m_frameBase = base.cacheKey();
        m_ringSpans.clear();
    } else {
        for (const RingSpan &span : std::as_const(m_ringSpans))
            std::memcpy(m_frame.scanLine(span.y) + span.from * 4, base.constScanLine(span.y) + span.from * 4,
                        size_t(span.to - span.from) * 4);
        m_ringSpans.clear();
    }
    m_frame.setDevicePixelRatio(dpr);

    // Only the pixels of each ring's band are visited: per row, the columns whose distance from the
    // centre is within the stroke and its soft edge. A pixel that two bands share is worked out in
    // full each time, so it comes out the same whichever band reaches it last.
    const double edge = halfStroke + 0.5;
    for (const Ring &band : rings) {
        const double outer = band.radius + edge;
        const double inner = std::max(0.0, band.radius - edge);
        const int top = std::max(0, int(std::floor(cy - outer)));
        const int bottom = std::min(h, int(std::ceil(cy + outer)) + 1);
        for (int y = top; y < bottom; ++y) {
            const double dy = y + 0.5 - cy;
            const double outerX2 = outer * outer - dy * dy;
            if (outerX2 <= 0)
                continue;
            const double outerX = std::sqrt(outerX2);
            const double innerX2 = inner * inner - dy * dy;
            const double innerX = innerX2 > 0 ? std::sqrt(innerX2) : 0.0;
            // Left and right spans of the band on this row, one span where the row only grazes it;
            // a pixel of margin each side, never a pixel twice.
            int spans[2][2] = {{int(std::floor(cx - outerX)) - 1, int(std::ceil(cx - innerX)) + 1},
                               {int(std::floor(cx + innerX)) - 1, int(std::ceil(cx + outerX)) + 1}};
            if (innerX <= 0 || spans[1][0] <= spans[0][1]) {
                spans[0][1] = spans[1][1];
                spans[1][0] = spans[1][1];
            }
            auto *out = reinterpret_cast<QRgb *>(m_frame.scanLine(y));
            const auto *under = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            const auto *over = reinterpret_cast<const QRgb *>(globe.constScanLine(y));
            for (const auto &span : spans) {
                const int from = std::max(0, span[0]);
                const int to = std::min(w, span[1]);
                if (from < to)
                    m_ringSpans.push_back({y, from, to});
                for (int x = from; x < to; ++x) {
                    const double dx = x + 0.5 - cx;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    QRgb pixel = under[x];
                    bool ringed = false;
                    for (const Ring &ring : rings) {
                        // Coverage of a stroke 1.5 wide centred on the circle, with a one-pixel soft edge.
                        const double cover = std::clamp(edge - std::abs(d - ring.radius), 0.0, 1.0);
                        if (cover <= 0)
                            continue;
                        const int a = int(qAlpha(ring.color) * cover);
                        const int inv = 255 - a;
                        pixel = qRgba(int(qRed(ring.color) * cover) + qRed(pixel) * inv / 255,
                                      int(qGreen(ring.color) * cover) + qGreen(pixel) * inv / 255,
                                      int(qBlue(ring.color) * cover) + qBlue(pixel) * inv / 255,
                                      a + qAlpha(pixel) * inv / 255);
                        ringed = true;
                    }
                    if (ringed) // otherwise the composed page and globe stand
                        out[x] = over[x] + byteMul(pixel, 255 - qAlpha(over[x]));
                }
            }
        }
    }
    return m_frame;
}

const QImage &PulsePellin::backdropOnly(qreal dpr)
{
    // The kept page is opaque: as an opaque image, the frame goes to the screen as a plain copy.
    if (m_backdropImage.isNull() || m_backdropImage.devicePixelRatio() != dpr)
        m_backdropImage = m_backdrop->picture().toImage().convertToFormat(QImage::Format_RGB32);
    return m_backdropImage;
}

const QImage &PulsePellin::backdropWithGlobe(qreal dpr)
{
    const QImage &globe = globePicture(dpr);
    if (m_base.isNull() || m_baseKey != globe.cacheKey() || m_base.devicePixelRatio() != dpr) {
        m_base = backdropOnly(dpr).copy();
        m_base.setDevicePixelRatio(dpr);
        QPainter p(&m_base);
        p.drawImage(QPointF(0, 0), globe);
        p.end();
        m_baseKey = globe.cacheKey();
    }
    return m_base;
}

void PulsePellin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool kept = paintsOpaque() && m_backdrop->isKept();
    if (kept && qFuzzyCompare(m_scale, 1.0)) {
        // One picture, composed here and drawn with a single plain copy: the painter's own ring
        // strokes and clipped blends hand each frame to worker threads, costing more than the drawing.
        painter.drawImage(QPointF(0, 0), composeFrame(m_backdrop->picture().devicePixelRatio()));
        return;
    }
    if (kept)
        painter.drawPixmap(QPointF(0, 0), m_backdrop->picture());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();

    if (ringsShown()) {
        for (const double phase : {0.0, 0.5}) {
            const double t = std::fmod(m_value + phase, 1.0);
            const double diameter = m_size * (1 + 0.55 * t);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppColors::withAlpha(m_color, int(std::lround((1 - t) * 96))), 1.5));
            painter.drawEllipse(centre, diameter / 2, diameter / 2);
        }
    }

    const QImage &globe = globePicture(painter.device()->devicePixelRatioF());
    if (qFuzzyCompare(m_scale, 1.0)) {
        painter.drawImage(QPointF(0, 0), globe);
        return;
    }
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    painter.drawImage(QPointF(0, 0), globe);
}

// --- LiveDot

LiveDot::LiveDot(qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_controller(new FrameTicker(this, kEveryNthFrame)),
      m_backdrop(new KeptBackdrop(this, m_controller))
{
    setObjectName(QStringLiteral("liveDot"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    connect(m_controller, &FrameTicker::tick, this, &LiveDot::advance);
    followBrightness(this, [this] { update(); });
    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
}

QSize LiveDot::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

bool LiveDot::isPulsing() const
{
    return m_controller->isTicking();
}

void LiveDot::advance()
{
    // 0.35 up to 1.0 and back down, linear, one way every kHalfPeriodMs.
    const qint64 t = m_controller->elapsedMs() % (2 * kHalfPeriodMs);
    const double rise =
        t < kHalfPeriodMs ? double(t) / kHalfPeriodMs : double(2 * kHalfPeriodMs - t) / kHalfPeriodMs;
    const double opacity = 0.35 + 0.65 * rise;
    // Only a change the eye can see costs a paint.
    if (std::abs(opacity - m_opacity) * 255 < 1)
        return;
    m_opacity = opacity;
    if (visibleRegion().isEmpty()) // scrolled out of its view: nothing to draw
        return;
    m_backdrop->keep();
    update();
}

void LiveDot::updateAnimation()
{
    if (m_reduceMotion) {
        m_controller->setWanted(false);
        m_opacity = 1.0;
        update();
    } else {
        m_controller->setWanted(true);
    }
}

void LiveDot::showEvent(QShowEvent *event)
{
    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
    QWidget::showEvent(event);
}

void LiveDot::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        m_reduceMotion = MotionPreference::reduceMotion();
        updateAnimation();
    }
    QWidget::changeEvent(event);
}

void LiveDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (paintsOpaque() && m_backdrop->isKept())
        painter.drawPixmap(QPointF(0, 0), m_backdrop->picture());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor color = AppColors::accentInk();
    color.setAlphaF(color.alphaF() * m_opacity);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, m_size, m_size));
}

} // namespace kav::app
