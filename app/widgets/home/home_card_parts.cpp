#include "widgets/home/home_card_parts.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kav::app {

// --- SegmentBar

SegmentBar::SegmentBar(int height, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentBar::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

void SegmentBar::setSegments(const QList<QPair<double, QColor>> &segments, double total)
{
    m_segments = segments;
    m_total = total;
    update();
}

void SegmentBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const qreal radius = box.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    if (m_track.isValid())
        painter.fillRect(box, m_track);

    double total = m_total;
    if (total <= 0) {
        for (const auto &segment : m_segments)
            total += std::max(0.0, segment.first);
    }
    if (total <= 0)
        return;
    double x = 0;
    for (const auto &segment : m_segments) {
        const double share = std::clamp(segment.first / total, 0.0, 1.0);
        const double w = share * box.width();
        if (w <= 0)
            continue;
        painter.fillRect(QRectF(x, 0, w, box.height()), segment.second);
        x += w;
    }
}

// --- PageColumn

PageColumn::PageColumn(QWidget *inner, int maxWidth, QWidget *parent)
    : QWidget(parent), m_inner(inner), m_maxWidth(maxWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_inner->setParent(this);
    setShown(m_inner, true);
}

int PageColumn::heightForWidth(int width) const
{
    const int w = std::min(width, m_maxWidth);
    if (QLayout *layout = m_inner->layout())
        return layout->totalHeightForWidth(w);
    return m_inner->hasHeightForWidth() ? m_inner->heightForWidth(w) : m_inner->sizeHint().height();
}

QSize PageColumn::sizeHint() const
{
    const QSize inner = m_inner->sizeHint();
    return {std::min(inner.width(), m_maxWidth), inner.height()};
}

QSize PageColumn::minimumSizeHint() const
{
    return m_inner->minimumSizeHint();
}

void PageColumn::place()
{
    const int w = std::min(width(), m_maxWidth);
    m_inner->setGeometry((width() - w) / 2, 0, w, height());
}

void PageColumn::resizeEvent(QResizeEvent *)
{
    place();
}

bool PageColumn::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

// --- WrapRow

WrapRow::WrapRow(int spacing, int runSpacing, QWidget *parent)
    : QWidget(parent), m_spacing(spacing), m_runSpacing(runSpacing)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items << widget;
    setShown(widget, true);
    updateGeometry();
}

int WrapRow::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (QWidget *item : m_items) {
        const QSize hint = item->sizeHint();
        if (x > 0 && x + hint.width() > width) {
            x = 0;
            y += lineHeight + m_runSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(x, y, std::min(hint.width(), std::max(width, 0)), hint.height());
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight;
}

int WrapRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize WrapRow::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QWidget *item : m_items) {
        const QSize hint = item->sizeHint();
        w += hint.width() + (w > 0 ? m_spacing : 0);
        h = std::max(h, hint.height());
    }
    return {w, h};
}

QSize WrapRow::minimumSizeHint() const
{
    int w = 0;
    for (QWidget *item : m_items)
        w = std::max(w, item->sizeHint().width());
    return {w, place(w, false)};
}

void WrapRow::resizeEvent(QResizeEvent *)
{
    place(width(), true);
}

bool WrapRow::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place(width(), true);
    }
    return QWidget::event(event);
}

} // namespace kav::app
