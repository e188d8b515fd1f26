#include "presentation/widgets/glass_surface.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/image_filters.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

constexpr const char *kBackdropProperty = "kavGlassBackdrop"; // 1 = gradient, 2 = flat
constexpr const char *kBackdropDarkProperty = "kavGlassBackdropDark";

// Paints, after its widget has painted itself, the outer shadows of the glass panels that are its
// children. One host per parent widget.
class ShadowHost : public QObject {
public:
    explicit ShadowHost(QWidget *parent) : QObject(parent), m_widget(parent)
    {
        setObjectName(QStringLiteral("kav_glass_shadow_host"));
        parent->installEventFilter(this);
    }

    static ShadowHost *of(QWidget *parent, bool create)
    {
        for (QObject *child : parent->children()) {
            // A parent being destroyed lists the children it has deleted already as null.
            if (child && child->objectName() == QLatin1String("kav_glass_shadow_host"))
                if (auto *host = dynamic_cast<ShadowHost *>(child))
                    return host;
        }
        return create ? new ShadowHost(parent) : nullptr;
    }

    void add(GlassShadowCaster *caster)
    {
        if (!m_casters.contains(caster))
            m_casters.append(caster);
    }
    void remove(GlassShadowCaster *caster) { m_casters.removeAll(caster); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint || m_inPaint)
            return false;
        m_casters.removeAll(nullptr);
        if (m_casters.isEmpty())
            return false;
        // Let the widget paint itself first (this filter sees the resent event and lets it through),
        // then lay the shadows over that painting, beneath the children.
        m_inPaint = true;
        QCoreApplication::sendEvent(m_widget, event);
        m_inPaint = false;

        const auto *paint = static_cast<QPaintEvent *>(event);
        QList<GlassShadowCaster *> shown;
        const QRect visible = visibleArea();
        const QRect window = windowArea();
        // Only the edges inside the window fade.
        const QMargins fades(visible.left() > window.left() ? kEdgeFade : 0,
                             visible.top() > window.top() ? kEdgeFade : 0,
                             visible.right() < window.right() ? kEdgeFade : 0,
                             visible.bottom() < window.bottom() ? kEdgeFade : 0);
        const QRect safe = visible.marginsRemoved(fades);
        QRect reach;
        bool crossesEdge = false;
        for (const QPointer<GlassShadowCaster> &caster : std::as_const(m_casters)) {
            if (!caster || !caster->caster() || caster->caster()->isHidden())
                continue;
            const QRect rect = caster->rectInParent();
            if (!paint->region().intersects(rect))
                continue;
            shown << caster.data();
            reach |= rect;
            crossesEdge = crossesEdge || !safe.contains(rect & visible);
        }
        if (shown.isEmpty())
            return true;
        QPainter painter(m_widget);
        painter.setClipRegion(paint->region());
        if (!crossesEdge) {
            for (GlassShadowCaster *caster : std::as_const(shown))
                caster->paintInParent(painter);
            return true;
        }
        paintFaded(painter, shown, paint->region() & reach & visible, visible, fades);
        return true;
    }

private:
    // How far in from the edges of what can be seen of the host a shadow fades out: a shadow that
    // reaches further is cut there, and a cut shadow shows as a hard-edged grey band.
    static constexpr int kEdgeFade = 16;

    // The part of the host that its ancestors do not cut away (a scrolled page's viewport, say), in
    // the host's coordinates.
    QRect visibleArea() const
    {
        QRect area = m_widget->rect();
        QPoint offset;
        for (const QWidget *w = m_widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
            offset += w->pos();
            area &= w->parentWidget()->rect().translated(-offset);
        }
        return area;
    }
    // The window in the host's coordinates: a shadow running off the window is cut by the screen's
    // frame, not by the page, and is left as it is there.
    QRect windowArea() const
    {
        const QWidget *window = m_widget->window();
        return QRect(window == m_widget ? QPoint() : -m_widget->mapTo(window, QPoint()), window->size());
    }

    // The shadows of `casters` painted in `region` (which lies within `visible`), fading out over the
    // `fades` pixels before each edge of `visible`. Away from those bands they are painted straight
    // onto the host; each band is drawn through a strip of its own whose alpha is cut by the fades,
    // so the extra picture is never bigger than a thin strip along one edge.
    void paintFaded(QPainter &painter, const QList<GlassShadowCaster *> &casters, const QRegion &region,
                    const QRect &visible, const QMargins &fades)
    {
        const QRect inner = visible.marginsRemoved(fades);
        painter.setClipRegion(region & inner);
        for (GlassShadowCaster *caster : casters)
            if (caster->rectInParent().intersects(inner))
                caster->paintInParent(painter);
        // Top and bottom strips run the full width; the side strips fill the height between them.
        const QRect strips[] = {
            QRect(visible.left(), visible.top(), visible.width(), fades.top()),
            QRect(visible.left(), visible.bottom() + 1 - fades.bottom(), visible.width(), fades.bottom()),
            QRect(visible.left(), inner.top(), fades.left(), inner.height()),
            QRect(inner.right() + 1, inner.top(), fades.right(), inner.height()),
        };
        const QRectF v(visible);
        const qreal dpr = m_widget->devicePixelRatioF();
        for (const QRect &strip : strips) {
            const QRect area = (region & strip).boundingRect();
            if (area.isEmpty())
                continue;
            QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            {
                QPainter p(&layer);
                p.translate(-area.topLeft());
                for (GlassShadowCaster *caster : casters)
                    if (caster->rectInParent().intersects(area))
                        caster->paintInParent(p);
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                // Each fade: full alpha `width` pixels in from the edge at `edge`, none at the edge.
                const auto fade = [&p](const QRectF &band, QPointF edge, QPointF in) {
                    if (band.isEmpty())
                        return;
                    QLinearGradient gradient(edge, in);
                    gradient.setColorAt(0, Qt::transparent);
                    gradient.setColorAt(1, Qt::black);
                    p.fillRect(band, gradient);
                };
                const double l = fades.left(), t = fades.top(), r = fades.right(), b = fades.bottom();
                fade(QRectF(v.left(), v.top(), l, v.height()), v.topLeft(), v.topLeft() + QPointF(l, 0));
                fade(QRectF(v.right() + 1 - r, v.top(), r, v.height()), QPointF(v.right() + 1, v.top()),
                     QPointF(v.right() + 1 - r, v.top()));
                fade(QRectF(v.left(), v.top(), v.width(), t), v.topLeft(), v.topLeft() + QPointF(0, t));
                fade(QRectF(v.left(), v.bottom() + 1 - b, v.width(), b), QPointF(v.left(), v.bottom() + 1),
                     QPointF(v.left(), v.bottom() + 1 - b));
            }
            painter.setClipRegion(region & strip);
            painter.drawImage(area.topLeft(), layer);
        }
    }

    QWidget *m_widget;
    QList<QPointer<GlassShadowCaster>> m_casters;
    bool m_inPaint = false;
};

// A container that paints nothing itself: a shadow may be painted by the widget above it instead.
bool paintsNothing(const QWidget *widget)
{
    return widget->metaObject() == &QWidget::staticMetaObject && !widget->autoFillBackground() &&
           !widget->testAttribute(Qt::WA_StyledBackground) && !widget->isWindow();
}

// The content of a scroll area: what lies further up does not scroll with the shadow.
bool isScrolledContent(const QWidget *widget)
{
    const QWidget *viewport = widget->parentWidget();
    const auto *area =
        viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

} // namespace

// ---- backdrop ----------------------------------------------------------------------------------------

void setGlassBackdropSource(QWidget *page, bool flat, bool isDark)
{
    page->setProperty(kBackdropProperty, flat ? 2 : 1);
    page->setProperty(kBackdropDarkProperty, isDark);
}

void clearGlassBackdropSource(QWidget *page)
{
    page->setProperty(kBackdropProperty, QVariant());
    page->setProperty(kBackdropDarkProperty, QVariant());
}

GlassBackdrop glassBackdropFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int kind = w->property(kBackdropProperty).toInt();
        if (kind != 0)
            return {const_cast<QWidget *>(w), kind == 2, w->property(kBackdropDarkProperty).toBool()};
        if (w->isWindow())
            break;
    }
    QWidget *window = widget ? widget->window() : nullptr;
    return {window, false, AppTheme::isDark(window)};
}

QColor filteredFlatBackdrop(const QColor &base, const BackdropFilter &filter)
{
    return QColor::fromRgba(applyColorMatrix(base.rgba(), GlassTheme::saturate(filter.saturation)));
}

// ---- surface -----------------------------------------------------------------------------------------

void GlassSurface::paint(QPainter &painter, const QWidget *widget, const QRectF &box,
                         const GlassSurfaceLook &look)
{
    if (box.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    Key key;
    key.look = look;
    key.size = box.size();
    key.dpr = dpr;
    GlassBackdrop backdrop;
    QRectF rectInPage;
    if (look.backdrop) {
        backdrop = glassBackdropFor(widget);
        if (backdrop.page) {
            rectInPage =
                QRectF(QPointF(widget->mapTo(backdrop.page, QPoint(0, 0))) + box.topLeft(), box.size());
            key.posInPage = rectInPage.topLeft();
            key.pageSize = backdrop.page->size();
            key.flat = backdrop.flat;
            key.pageDark = backdrop.isDark;
            // A flat backdrop looks the same wherever the panel is.
            if (backdrop.flat) {
                key.posInPage = {};
                key.pageSize = {};
            }
        }
    }
    if (!m_valid || !(key == m_key)) {
        compose(key, backdrop, rectInPage);
        m_key = key;
        m_valid = true;
    }
    painter.drawImage(box.topLeft(), m_image);
}

void GlassSurface::compose(const Key &key, const GlassBackdrop &backdrop, const QRectF &rectInPage)
{
    ++m_composeCount;
    const QSize pixels(int(std::ceil(key.size.width() * key.dpr)),
                       int(std::ceil(key.size.height() * key.dpr)));
    if (m_image.size() != pixels || m_image.format() != QImage::Format_ARGB32_Premultiplied)
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(key.dpr);
    m_image.fill(Qt::transparent);

    const GlassSurfaceLook &look = key.look;
    const QRectF local(QPointF(0, 0), key.size);
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = decorationPath(local, look.decoration);

    if (look.backdrop && backdrop.page) {
        if (backdrop.flat) {
            p.fillPath(shape, filteredFlatBackdrop(pageBaseColor(backdrop.isDark), *look.backdrop));
        } else {
            const double radius = look.decoration.shape == BoxDecoration::Shape::Circle
                                      ? std::min(local.width(), local.height())
                                      : look.decoration.radius;
            BackdropCache::instance().paintBackdrop(p, local, rectInPage, radius, backdrop.page->size(),
                                                    backdrop.isDark, *look.backdrop);
        }
    }
    // Seen through dark glass the panel's own shadow deepens the face; light glass is bright enough
    // that the shadow under it would only show as a darker rectangle, so it is left out there.
    if (look.shadowUnderGlass && key.pageDark) {
        p.save();
        p.setClipPath(shape);
        paintBoxShadow(p, local, look.decoration.shape, look.decoration.radius, *look.shadowUnderGlass);
        p.restore();
    }
    BoxDecoration face = look.decoration;
    face.shadows.clear();
    paintDecoration(p, local, face);
    if (look.edge)
        look.edge->paint(p, local.size());
}

// ---- outer shadow ------------------------------------------------------------------------------------

GlassShadowCaster::GlassShadowCaster(QWidget *caster) : QObject(caster), m_caster(caster)
{
    caster->installEventFilter(this);
    attachToParent();
}

GlassShadowCaster::~GlassShadowCaster()
{
    detachFromParent();
}

void GlassShadowCaster::setShadow(std::optional<BoxShadow> shadow, const QRectF &boxInCaster,
                                  BoxDecoration::Shape shape, double radius)
{
    if (m_shadow == shadow && m_box == boxInCaster && m_shape == shape && m_radius == radius)
        return;
    const QRect before = rectInParent();
    m_shadow = std::move(shadow);
    m_box = boxInCaster;
    m_shape = shape;
    m_radius = radius;
    updateParent(before | rectInParent());
}

QRectF GlassShadowCaster::localShadowRect() const
{
    if (!m_shadow || m_box.isEmpty() || !m_shadow->color.isValid() || m_shadow->color.alpha() == 0)
        return {};
    const double margin = std::ceil(m_shadow->sigma() * 3.0 + std::max(0.0, m_shadow->spreadRadius)) + 1.0;
    return m_box.adjusted(-margin, -margin, margin, margin).translated(m_shadow->offset);
}

void GlassShadowCaster::setHost(QWidget *ancestor)
{
    updateParent(rectInParent());
    m_requestedHost = ancestor;
    attachToParent();
    updateParent(rectInParent());
}

QPoint GlassShadowCaster::posInHost() const
{
    if (!m_caster || !m_parent)
        return {};
    if (m_parent == m_caster->parentWidget())
        return m_caster->pos();
    return m_caster->mapTo(m_parent, QPoint(0, 0));
}

bool GlassShadowCaster::hostAbove() const
{
    // While a branch is being moved to another parent (its palette and font are resolved before
    // the caster hears of the move), the host may not be above the caster any more: the shadow is
    // then nowhere until the caster attaches to its new host.
    return m_caster && m_parent && (m_parent == m_caster->parentWidget() || m_parent->isAncestorOf(m_caster));
}

QRect GlassShadowCaster::rectInParent() const
{
    const QRectF local = localShadowRect();
    if (local.isEmpty() || !hostAbove())
        return {};
    return local.translated(posInHost()).toAlignedRect();
}

void GlassShadowCaster::paintInParent(QPainter &painter)
{
    if (!m_shadow || m_box.isEmpty() || !hostAbove())
        return;
    // Drawn from the shared shadow cache each time; nothing is kept here.
    paintBoxShadow(painter, m_box.translated(posInHost()), m_shape, m_radius, *m_shadow);
}

bool GlassShadowCaster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_caster) {
        // The host or a widget between it and the caster moved to another parent: a host further up
        // may fit now (or the old one may no longer be above the caster).
        if (event->type() == QEvent::ParentAboutToChange && !m_requestedHost) {
            updateParent(rectInParent());
            return false;
        }
        if (event->type() == QEvent::ParentChange && !m_requestedHost) {
            updateParent(rectInParent());
            attachToParent();
            updateParent(rectInParent());
            return false;
        }
        // A widget between the caster and its host moved: the shadow moved with it.
        if (event->type() == QEvent::Move &&
            m_between.contains(QPointer<QWidget>(static_cast<QWidget *>(watched)))) {
            const auto *move = static_cast<QMoveEvent *>(event);
            const QRect now = rectInParent();
            updateParent(now.translated(move->oldPos() - move->pos()) | now);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::ParentAboutToChange:
        updateParent(rectInParent());
        detachFromParent();
        break;
    case QEvent::ParentChange:
        attachToParent();
        updateParent(rectInParent());
        break;
    case QEvent::Move: {
        const auto *move = static_cast<QMoveEvent *>(event);
        const QRectF local = localShadowRect();
        if (!local.isEmpty())
            updateParent(local.translated(posInHost() - (move->pos() - move->oldPos())).toAlignedRect() |
                         rectInParent());
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        updateParent(rectInParent());
        break;
    default:
        break;
    }
    return false;
}

void GlassShadowCaster::attachToParent()
{
    detachFromParent();
    if (!m_caster || m_caster->isWindow() || !m_caster->parentWidget())
        return;
    m_parent = m_caster->parentWidget();
    m_climbed = false;
    if (m_requestedHost && m_requestedHost->isAncestorOf(m_caster)) {
        m_parent = m_requestedHost;
    } else {
        // A parent that paints nothing is often no bigger than the panels in it (a row, a column of
        // cards) and would cut their shadows at its edges: the shadow goes up to the first ancestor
        // that paints, or to the content of the scroll area it lies in.
        while (paintsNothing(m_parent) && !isScrolledContent(m_parent) && m_parent->parentWidget()) {
            m_parent = m_parent->parentWidget();
            m_climbed = true;
        }
    }
    ShadowHost *host = ShadowHost::of(m_parent, true);
    host->add(this);
    m_host = host;
    for (QWidget *up = m_caster->parentWidget(); up && up != m_parent; up = up->parentWidget()) {
        up->installEventFilter(this);
        m_between << QPointer<QWidget>(up);
    }
    // Containers are often filled before they join the page: when the host chosen above moves into
    // another parent, the choice is made again.
    if (m_climbed || m_parent == m_caster->parentWidget()) {
        m_parent->installEventFilter(this);
        m_watchedHost = m_parent;
    }
}

void GlassShadowCaster::detachFromParent()
{
    if (auto *host = static_cast<ShadowHost *>(m_host.data()))
        host->remove(this);
    for (const QPointer<QWidget> &between : std::as_const(m_between))
        if (between)
            between->removeEventFilter(this);
    m_between.clear();
    if (m_watchedHost)
        m_watchedHost->removeEventFilter(this);
    m_watchedHost = nullptr;
    m_host = nullptr;
    m_parent = nullptr;
}

void GlassShadowCaster::updateParent(const QRect &rect)
{
    if (m_parent && !rect.isEmpty())
        m_parent->update(rect);
}

} // namespace kav::app
