#pragma once
// The frame clock of an endless decorative animation (a pulse, a breathing dot). It ticks at a
// modest rate, and only while the animation is wanted and its widget can be seen: the widget is
// shown, its window is neither minimised nor covered (not exposed), and no modal cover (a sheet or
// dialog with its barrier) is stacked above it. Otherwise it takes no timer, so a hidden or covered
// window, or a page waiting under a sheet, costs nothing. Every ticker runs off one shared frame timer
// of kFrameMs, each on every n-th frame, so animations on screen together repaint in the same
// frame (one paint and one flush to the window system, not one per animation). The animation's
// phase comes from elapsedMs(), so a resumed animation is where the wall clock says it is.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

class QWidget;
class QWindow;

namespace kav::app {

class FrameTicker : public QObject {
    Q_OBJECT
public:
    // The shared frame: 8 frames a second, enough for slow ambient motion (a ring that grows under
    // three pixels across a frame, a dot that fades over a second, a sweep that turns in 8 s).
    static constexpr int kFrameMs = 125;

    // Ticks on every `everyNthFrame`-th shared frame.
    FrameTicker(QWidget *widget, int everyNthFrame);
    ~FrameTicker() override;

    // Whether the animation wants to run (e.g. it is active and motion is allowed). Turning it on
    // restarts the phase from 0.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // Wanted, and the widget can be seen: the timer runs.
    bool isTicking() const { return m_ticking; }
    // Milliseconds since the animation was last wanted.
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    std::chrono::milliseconds interval() const { return std::chrono::milliseconds(kFrameMs * m_everyNth); }

    // Whether `widget` can be seen now: shown, in a window that is neither minimised nor unexposed,
    // and not beneath a shown cover.
    static bool canBeSeen(const QWidget *widget);

    // Marks `cover` as a modal cover: while it is shown, the animations stacked beneath it in its
    // window rest (the ones inside it, or stacked above it, go on).
    static void markAsCover(QWidget *cover);
    // Whether `cover` lies above `widget` in their window's stacking order.
    static bool isStackedAbove(const QWidget *cover, const QWidget *widget);

Q_SIGNALS:
    void tick();
    // The timer started or stopped (the animation then shows its resting frame).
    void tickingChanged(bool ticking);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void recheck();
    void onFrame(quint64 frame);

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QElapsedTimer m_clock;
    int m_everyNth;
    bool m_wanted = false;
    bool m_ticking = false;
};

} // namespace kav::app
