#include "presentation/navigation/modal_routes.h"

#include "presentation/navigation/motion.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/frame_ticker.h"
#include "presentation/widgets/kit.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

// The grab bar above a sheet's content: 38 x 4, radius 3, white at 55 % in both themes.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(38, 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1.0, 1.0, 1.0, 0.55));
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
};

// The sheet's frame: swallows clicks (they must not reach the barrier) and turns a vertical drag
// on any part of it that does not take the mouse itself into a drag of the sheet.
class SheetDragFrame : public QWidget {
public:
    SheetDragFrame(SheetRoute *route) : QWidget(route), m_route(route) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->accept();
            return;
        }
        m_dragging = true;
        m_startY = event->globalPosition().y();
        m_lastY = m_startY;
        m_clock.start();
        m_velocity = 0.0;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_dragging)
            return;
        const qreal y = event->globalPosition().y();
        const qint64 elapsed = std::max<qint64>(1, m_clock.restart());
        m_velocity = (y - m_lastY) * 1000.0 / static_cast<qreal>(elapsed);
        m_lastY = y;
        m_route->dragBy(y - m_startY);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        m_route->endDrag(m_velocity);
    }

private:
    SheetRoute *m_route;
    bool m_dragging = false;
    qreal m_startY = 0.0;
    qreal m_lastY = 0.0;
    qreal m_velocity = 0.0;
    QElapsedTimer m_clock;
};

// Clips the sheet's content to a shape with rounded top corners and square bottom corners, and lays
// the theme's sheet surface behind it: content that paints no background of its own never shows the
// page beneath through the sheet.
class TopRoundedClip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(topRoundedPath(QRectF(rect()), SheetRoute::kCornerRadius),
                         AppTheme::themeOf(this).sheet.background);
    }
    void resizeEvent(QResizeEvent *) override
    {
        const QPainterPath path = topRoundedPath(QRectF(rect()), SheetRoute::kCornerRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

// Dialog box: takes the clicks that land on it so that they do not dismiss the dialog.
class DialogFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------- ModalRoute

ModalRoute::ModalRoute(QWidget *content, QColor barrier, std::chrono::milliseconds enter,
                       std::chrono::milliseconds exit, bool barrierDismissible, QWidget *parent)
    : QWidget(parent), m_content(content), m_barrier(barrier), m_enter(enter), m_exit(exit),
      m_barrierDismissible(barrierDismissible)
{
    setFocusPolicy(Qt::StrongFocus);
    // The page beneath waits behind the barrier: its endless animations rest until the route goes.
    FrameTicker::markAsCover(this);
    // Content that names a control to start in (its focus proxy) gets the keyboard when the route
    // opens; otherwise the route itself holds it, so Escape reaches it.
    if (content && content->focusProxy())
        setFocusProxy(content);
    // A content widget that goes away on its own takes its route with it.
    if (content)
        m_contentGone = connect(content, &QObject::destroyed, this, [this] {
            if (!m_closing)
                emit dismissRequested();
        });
}

ModalRoute::~ModalRoute()
{
    // The content dies with this widget's children, after this object has stopped being a route.
    disconnect(m_contentGone);
}

void ModalRoute::setProgress(qreal progress)
{
    m_progress = progress;
    layoutFrame();
    update();
}

void ModalRoute::animateTo(qreal target, std::chrono::milliseconds duration, std::function<void()> finished)
{
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    const int ms = animationMs(duration);
    if (ms <= 0 || qFuzzyCompare(m_progress, target)) {
        setProgress(target);
        if (finished)
            finished();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_progress);
    animation->setEndValue(target);
    animation->setDuration(ms);
    animation->setEasingCurve(target > m_progress ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, finished] {
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
        if (finished)
            finished();
    });
    m_animation = animation;
    animation->start();
}

void ModalRoute::animateIn()
{
    setProgress(0.0);
    animateTo(1.0, m_enter, {});
}

void ModalRoute::animateOut(std::function<void()> finished)
{
    m_closing = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animateTo(0.0, m_exit, std::move(finished));
}

void ModalRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor barrier = m_barrier;
    barrier.setAlphaF(static_cast<float>(m_barrier.alphaF() * std::clamp<qreal>(m_progress, 0.0, 1.0)));
    painter.fillRect(rect(), barrier);
}

void ModalRoute::resizeEvent(QResizeEvent *)
{
    layoutFrame();
}

void ModalRoute::mousePressEvent(QMouseEvent *event)
{
    // Only the barrier gets here: the frame takes its own clicks.
    m_barrierPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ModalRoute::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool tapped =
        m_barrierPressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_barrierPressed = false;
    if (tapped && m_barrierDismissible && !m_closing)
        emit dismissRequested();
}

void ModalRoute::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !m_closing) {
        event->accept();
        emit dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------- SheetRoute

SheetRoute::SheetRoute(QWidget *content, std::optional<qreal> heightFactor, QWidget *parent)
    : ModalRoute(content, QColor::fromRgbF(0, 0, 0, 0.45), kEnterDuration, kExitDuration, true, parent),
      m_heightFactor(heightFactor ? std::optional<qreal>(clampHeightFactor(*heightFactor)) : std::nullopt)
{
    auto *frame = new SheetDragFrame(this);
    m_frame = frame;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DragHandle(frame), 0, Qt::AlignHCenter);
    column->addSpacing(8);

    m_clip = new TopRoundedClip(frame);
    auto *clipLayout = new QVBoxLayout(m_clip);
    clipLayout->setContentsMargins(0, 0, 0, 0);
    clipLayout->setSpacing(0);
    if (content)
        clipLayout->addWidget(content);
    column->addWidget(m_clip, 1);
}

qreal SheetRoute::clampHeightFactor(qreal factor)
{
    if (std::isnan(factor))
        return 0.3;
    return std::clamp<qreal>(factor, 0.3, 0.98);
}

int SheetRoute::sheetWidth() const
{
    return std::min(width(), kMaxWidth);
}

int SheetRoute::sheetHeight() const
{
    const int available = height();
    if (m_heightFactor)
        return static_cast<int>(std::lround(*m_heightFactor * available));
    // As tall as the content (at its width), never taller than the navigator.
    QLayout *column = m_frame->layout();
    int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth())
                                             : column->totalSizeHint().height();
    return std::min(wanted, available);
}

void SheetRoute::layoutFrame()
{
    const int h = sheetHeight();
    const qreal shown = std::clamp<qreal>(progress(), 0.0, 1.0) * h - m_dragOffset;
    const int y = height() - static_cast<int>(std::lround(std::max<qreal>(shown, 0.0)));
    const int w = sheetWidth();
    m_frame->setGeometry((width() - w) / 2, y, w, h);
}

void SheetRoute::dragBy(qreal dy)
{
    if (isClosing())
        return;
    m_dragOffset = std::max<qreal>(0.0, dy);
    layoutFrame();
}

void SheetRoute::endDrag(qreal velocityPerSecond)
{
    if (isClosing())
        return;
    const int h = std::max(1, sheetHeight());
    const bool dismiss = velocityPerSecond > 700.0 || m_dragOffset > 0.5 * h;
    // Fold the drag into the progress so that the transition continues from where the sheet is.
    const qreal visible = std::clamp<qreal>((h - m_dragOffset) / h, 0.0, 1.0) * progress();
    m_dragOffset = 0.0;
    setProgress(visible);
    if (dismiss)
        emit dismissRequested();
    else
        animateTo(1.0, kEnterDuration, {});
}

// ---------------------------------------------------------------------------------------------- DialogRoute

DialogRoute::DialogRoute(QWidget *content, bool barrierDismissible, QWidget *parent)
    : ModalRoute(content, QColor::fromRgbF(0, 0, 0, 0.54), kEnterDuration, kExitDuration, barrierDismissible,
                 parent)
{
    m_frame = new DialogFrame(this);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
}

void DialogRoute::layoutFrame()
{
    // The content's own size, inside 40 pixels of room left and right and 24 above and below.
    const QRect room = rect().adjusted(40, 24, -40, -24);
    QSize size = m_frame->sizeHint().boundedTo(room.size());
    if (m_frame->hasHeightForWidth())
        size.setHeight(std::min(m_frame->heightForWidth(size.width()), room.height()));
    size = size.expandedTo(QSize(0, 0));
    QRect box(QPoint(0, 0), size);
    box.moveCenter(rect().center());
    m_frame->setGeometry(box);
    m_frame->setVisible(progress() > 0.0);
}

} // namespace kav::app
