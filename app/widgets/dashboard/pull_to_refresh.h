#pragma once
// Pull-to-refresh for a scrolling page on the desktop. Scrolling the wheel up while the page is at its
// top, or dragging its content down from the top, far enough starts the refresh action; F5 and Ctrl+R
// start it too. A spinner in the accent ink shows near the top while the action runs, and a pull
// made meanwhile does nothing.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QScrollArea;
class QScrollBar;
class QTimer;
class QWidget;

namespace kav::app {

class Spinner;

class PullToRefresh : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    // `shortcutHost` receives the keys (while focus is inside it); the spinner settles `indicatorTop`
    // pixels below the top of the scroll area.
    PullToRefresh(QScrollArea *scroll, QWidget *shortcutHost, Action action, int indicatorTop,
                  QObject *parent = nullptr);

    // Gestures and keys act only while enabled (on by default).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isRefreshing() const { return m_refreshing; }
    Spinner *indicator() const; // null once the scroll area is gone

    // Runs the action with the spinner shown and completes when the action has; with a refresh
    // already running it completes at once.
    QCoro::Task<> run();
    // run() without waiting for it.
    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIndicator();
    void placeIndicator();
    void hideIndicator();
    bool atTop() const;

    // The scroll area's parts are held from the start: events reach the filter while the scroll
    // area is being destroyed, when none of its own functions may be called any more.
    QPointer<QWidget> m_viewport;
    QPointer<QScrollBar> m_bar;
    Action m_action;
    int m_indicatorTop;
    QPointer<Spinner> m_indicator; // a child of the scroll area
    QTimer *m_pullReset;
    double m_pull = 0;
    std::optional<double> m_dragStartY;
    bool m_refreshing = false;
    bool m_enabled = true;
};

} // namespace kav::app
