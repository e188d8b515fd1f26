#include "presentation/widgets/kept_backdrop.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/frame_ticker.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace kav::app {

KeptBackdrop::KeptBackdrop(QWidget *widget, FrameTicker *ticker) : QObject(widget), m_widget(widget)
{
    connect(ticker, &FrameTicker::tickingChanged, this, [this](bool ticking) {
        if (!ticking)
            drop();
    });
    // The page's own colours follow the brightness.
    connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, this, &KeptBackdrop::drop);
}

bool KeptBackdrop::wholeInView() const
{
    // Cut by a scroll area's edge or covered by a sibling: the picture would not match what shows.
    return m_widget->visibleRegion() == QRegion(m_widget->rect());
}

void KeptBackdrop::keep()
{
    QWidget *top = m_widget->window();
    if (top == m_widget)
        return;
    if (!wholeInView()) {
        drop();
        return;
    }
    const QPoint at = m_widget->mapTo(top, QPoint(0, 0));
    if ((isKept() || m_refused) && at == m_at && top->size() == m_windowSize)
        return;
    drop();
    if (m_ancestors.isEmpty())
        watchAncestors();
    m_at = at;
    m_windowSize = top->size();

    const qreal dpr = m_widget->devicePixelRatioF();
    QPixmap picture((QSizeF(m_widget->size()) * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QList<QWidget *> chain;
        for (QWidget *w = m_widget; w != top; w = w->parentWidget())
            chain.prepend(w);
        chain.prepend(top);
        // Each painted as on screen: only the window as the root, with its window background; a
        // widget inside fills its background only when it does so on screen (auto-fill or styled),
        // never with its palette's window colour as a rendered root would.
        for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
            QWidget *ancestor = chain.at(i);
            const QRect mine(m_widget->mapTo(ancestor, QPoint(0, 0)), m_widget->size());
            ancestor->render(&painter, QPoint(0, 0), QRegion(mine),
                             i == 0 ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
            for (QObject *child : ancestor->children()) {
                if (child == chain.at(i + 1))
                    break;
                auto *sibling = qobject_cast<QWidget *>(child);
                if (sibling && sibling->isVisible() && !sibling->isWindow() &&
                    sibling->geometry().intersects(mine))
                    sibling->render(&painter, sibling->pos() - mine.topLeft(), QRegion(),
                                    QWidget::DrawChildren);
            }
        }
    }
    // Only a page that covers every pixel can stand in for what is beneath. A page that lets
    // something through is not tried again at this place until something moves or changes.
    const QImage pixels = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                m_refused = true;
                return;
            }
        }
    }
    m_picture = picture;
    m_widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void KeptBackdrop::drop()
{
    m_refused = false;
    if (m_widget->testAttribute(Qt::WA_OpaquePaintEvent))
        m_widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (m_picture.isNull())
        return;
    m_picture = QPixmap();
    Q_EMIT dropped();
}

void KeptBackdrop::watchAncestors()
{
    unwatchAncestors();
    for (QWidget *w = m_widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_ancestors.append(w);
    }
}

void KeptBackdrop::unwatchAncestors()
{
    for (const QPointer<QWidget> &ancestor : std::as_const(m_ancestors)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_ancestors.clear();
}

bool KeptBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Before the repaint at the new place: this time the page beneath is painted again.
        drop();
        if (event->type() == QEvent::ParentChange)
            unwatchAncestors(); // another chain of ancestors: watched again on the next keep()
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kav::app
