#include "presentation/widgets/frame_ticker.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kav::app {

namespace {

// The one frame timer; it runs while at least one ticker ticks.
class SharedFrames : public QObject {
    Q_OBJECT
public:
    static SharedFrames &instance()
    {
        static SharedFrames *frames = new SharedFrames; // lives as long as the process
        return *frames;
    }
    void acquire()
    {
        if (m_users++ == 0)
            m_timer.start();
    }
    void release()
    {
        if (m_users > 0 && --m_users == 0)
            m_timer.stop();
    }

    void addCover(QWidget *cover)
    {
        if (m_covers.contains(cover))
            return;
        m_covers.append(cover);
        cover->installEventFilter(this);
        connect(cover, &QObject::destroyed, this, [this] { coversMoved(); });
        if (cover->isVisible())
            coversMoved();
    }

    // Whether a shown cover lies above `widget`.
    bool covered(const QWidget *widget) const
    {
        for (const QPointer<QWidget> &cover : m_covers) {
            if (cover && cover->isVisible() && FrameTicker::isStackedAbove(cover, widget))
                return true;
        }
        return false;
    }

Q_SIGNALS:
    void frame(quint64 number);
    // A cover was shown, hidden or went away.
    void coversChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            coversMoved();
        return QObject::eventFilter(watched, event);
    }

private:
    // Tickers look again once the cover's show or hide has finished (its visibility is settled).
    void coversMoved()
    {
        if (m_coversPending)
            return;
        m_coversPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_coversPending = false;
                m_covers.removeAll(nullptr);
                Q_EMIT coversChanged();
            },
            Qt::QueuedConnection);
    }

    SharedFrames()
    {
        m_timer.setInterval(FrameTicker::kFrameMs);
        m_timer.setTimerType(Qt::CoarseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT frame(++m_frame); });
    }
    QTimer m_timer;
    quint64 m_frame = 0;
    int m_users = 0;
    QList<QPointer<QWidget>> m_covers;
    bool m_coversPending = false;
};

} // namespace

FrameTicker::FrameTicker(QWidget *widget, int everyNthFrame)
    : QObject(widget), m_widget(widget), m_everyNth(std::max(1, everyNthFrame))
{
    widget->installEventFilter(this);
    connect(&SharedFrames::instance(), &SharedFrames::coversChanged, this, &FrameTicker::recheck);
    watchWindow();
}

FrameTicker::~FrameTicker()
{
    if (m_ticking)
        SharedFrames::instance().release();
}

void FrameTicker::onFrame(quint64 frame)
{
    if (frame % quint64(m_everyNth) == 0)
        Q_EMIT tick();
}

bool FrameTicker::canBeSeen(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *window = widget->window();
    if (window->isMinimized())
        return false;
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed() && !SharedFrames::instance().covered(widget);
}

void FrameTicker::markAsCover(QWidget *cover)
{
    if (cover)
        SharedFrames::instance().addCover(cover);
}

bool FrameTicker::isStackedAbove(const QWidget *cover, const QWidget *widget)
{
    if (!cover || !widget || cover == widget || cover->window() != widget->window())
        return false;
    // The two branches meet at their nearest common ancestor; a parent's children are kept in
    // stacking order, the last one on top.
    QList<const QWidget *> coverChain;
    for (const QWidget *w = cover; w; w = w->parentWidget())
        coverChain.append(w);
    const QWidget *below = widget;
    for (const QWidget *w = widget; w; below = w, w = w->parentWidget()) {
        const qsizetype at = coverChain.indexOf(w);
        if (at < 0)
            continue;
        if (at == 0 || w == widget)
            return false; // one holds the other
        const QWidget *above = coverChain.at(at - 1);
        const QObjectList &siblings = w->children();
        return siblings.indexOf(above) > siblings.indexOf(below);
    }
    return false;
}

void FrameTicker::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (wanted)
        m_clock.start();
    else
        m_clock.invalidate();
    recheck();
}

void FrameTicker::watchWindow()
{
    if (!m_widget)
        return;
    QWidget *window = m_widget->window();
    if (window != m_window) {
        if (m_window && m_window != m_widget)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window != m_widget)
            window->installEventFilter(this);
    }
    QWindow *handle = window->windowHandle();
    if (handle != m_handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

void FrameTicker::recheck()
{
    const bool run = m_wanted && canBeSeen(m_widget);
    if (run == m_ticking)
        return;
    m_ticking = run;
    SharedFrames &frames = SharedFrames::instance();
    if (run) {
        connect(&frames, &SharedFrames::frame, this, &FrameTicker::onFrame);
        frames.acquire();
    } else {
        disconnect(&frames, &SharedFrames::frame, this, &FrameTicker::onFrame);
        frames.release();
    }
    Q_EMIT tickingChanged(run);
}

bool FrameTicker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        watchWindow();
        recheck();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        recheck();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kav::app

#include "frame_ticker.moc"
