#pragma once
// The frame clock of an endless decorative animation (a pulse, a breathing dot). It ticks at a fixed,
// modest rate, and only while the animation is wanted and its widget can be seen: the widget is
// shown, and its window is neither minimised nor covered (not exposed). Otherwise no timer runs, so
// a hidden or covered window costs nothing. The animation's phase comes from elapsedMs(), which
// keeps counting across pauses, so a resumed animation is where the wall clock says it is.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QWidget;
class QWindow;

namespace kav::app {

class FrameTicker : public QObject {
    Q_OBJECT
public:
    FrameTicker(QWidget *widget, std::chrono::milliseconds interval);

    // Whether the animation wants to run (e.g. it is active and motion is allowed). Turning it on
    // restarts the phase from 0.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // Wanted, and the widget can be seen: the timer runs.
    bool isTicking() const { return m_timer.isActive(); }
    // Milliseconds since the animation was last wanted.
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    std::chrono::milliseconds interval() const { return std::chrono::milliseconds(m_timer.interval()); }

    // Whether `widget` can be seen now: shown, in a window that is neither minimised nor unexposed.
    static bool canBeSeen(const QWidget *widget);

Q_SIGNALS:
    void tick();
    // The timer started or stopped (the animation then shows its resting frame).
    void tickingChanged(bool ticking);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void recheck();

    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_wanted = false;
};

} // namespace kav::app
