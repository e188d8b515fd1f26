#include "widgets/dashboard/pull_to_refresh.h"

#include "core/async.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "widgets/dashboard/dashboard_parts.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>

namespace kav::app {

namespace {
// Wheel travel (in eighths of a degree) and drag distance past the top that start a refresh.
constexpr double kWheelPullThreshold = 240;
constexpr double kDragPullThreshold = 80;
// A wheel pull that pauses this long starts over.
constexpr int kPullResetMs = 400;
} // namespace

PullToRefresh::PullToRefresh(QScrollArea *scroll, QWidget *shortcutHost, Action action, int indicatorTop,
                             QObject *parent)
    : QObject(parent), m_viewport(scroll->viewport()), m_bar(scroll->verticalScrollBar()),
      m_action(std::move(action)), m_indicatorTop(indicatorTop),
      m_indicator(new Spinner(28, 2.5, AppColors::accentInk(), scroll)), m_pullReset(new QTimer(this))
{
    m_indicator->setObjectName(QStringLiteral("pullRefreshIndicator"));
    m_indicator->hide();
    m_pullReset->setSingleShot(true);
    m_pullReset->setInterval(kPullResetMs);
    connect(m_pullReset, &QTimer::timeout, this, [this] {
        m_pull = 0;
        if (!m_refreshing)
            hideIndicator();
    });
    followBrightness(m_indicator, [indicator = m_indicator] {
        if (indicator)
            indicator->setColor(AppColors::accentInk());
    });
    m_viewport->installEventFilter(this);

    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(keys, shortcutHost);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_enabled)
                start();
        });
    }
}

QCoro::Task<> PullToRefresh::run()
{
    m_pull = 0;
    m_dragStartY.reset();
    if (m_refreshing || !m_action)
        co_return;
    QPointer<PullToRefresh> self(this);
    m_refreshing = true;
    showIndicator();
    auto task = m_action();
    co_await task;
    if (!self)
        co_return;
    m_refreshing = false;
    hideIndicator();
}

void PullToRefresh::start()
{
    startDetached(run(), "Pull-to-refresh");
}

Spinner *PullToRefresh::indicator() const
{
    return m_indicator;
}

void PullToRefresh::showIndicator()
{
    if (!m_indicator)
        return;
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
}

void PullToRefresh::hideIndicator()
{
    if (m_indicator)
        m_indicator->hide();
}

void PullToRefresh::placeIndicator()
{
    if (!m_indicator || !m_indicator->parentWidget())
        return;
    m_indicator->move((m_indicator->parentWidget()->width() - m_indicator->width()) / 2, m_indicatorTop);
}

bool PullToRefresh::atTop() const
{
    return m_bar && m_bar->value() <= m_bar->minimum();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled || !m_viewport || watched != m_viewport.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        // Scrolling up past the top pulls the page down; far enough starts a refresh.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int dy = wheel->angleDelta().y();
        if (dy > 0 && !m_refreshing && atTop()) {
            m_pull += dy;
            m_pullReset->start();
            showIndicator();
            if (m_pull >= kWheelPullThreshold)
                start();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && atTop())
            m_dragStartY = mouse->position().y();
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragStartY && !m_refreshing && mouse->position().y() - *m_dragStartY > kDragPullThreshold / 2)
            showIndicator();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragStartY) {
            const double pulled = mouse->position().y() - *m_dragStartY;
            m_dragStartY.reset();
            if (pulled >= kDragPullThreshold)
                start();
            else if (!m_refreshing)
                hideIndicator();
        }
        break;
    }
    case QEvent::Resize:
        placeIndicator();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kav::app
