#pragma once
// The page behind a small animated widget, kept as a picture so that the widget paints opaque over
// it: a frame of its animation then repaints the widget alone, nothing beneath it.
//
// The picture is each ancestor's own painting at the widget's place (its background, the shadows it
// hosts), from the window down, with whatever earlier sibling of the branch overlaps; later siblings
// (a floating header, a tab bar) are left out, as they are painted over the widget anyway. Each is
// painted as on screen: only the window fills its window background. It is kept only when every pixel
// of it is opaque (nothing shows through from further below; a page that lets something through is
// not tried again at that place until something moves or changes), and only while the widget is whole
// in view (not cut by a scroll area's edge or covered by a sibling). While it is kept the widget has
// Qt::WA_OpaquePaintEvent; its paintEvent draws picture() first, then its own frame.
//
// The picture is dropped, and the attribute cleared, before the widget or any ancestor is moved,
// resized, hidden, re-parented or re-themed (palette, style, brightness), and when the animation's
// frame clock stops; the next keep() takes a new one at the new place.
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QWidget;

namespace kav::app {

class FrameTicker;

class KeptBackdrop : public QObject {
    Q_OBJECT
public:
    // Keeps the page behind `widget` (which owns it); `ticker`, the widget's frame clock, drops it on
    // stopping.
    KeptBackdrop(QWidget *widget, FrameTicker *ticker);

    // Before a frame's repaint: keeps a picture of the page beneath the widget at its place now, unless
    // one is kept there already; drops the kept one when the widget is not whole in view.
    void keep();
    void drop();
    bool isKept() const { return !m_picture.isNull(); }
    // The page beneath the widget, at the widget's device pixel ratio; null when none is kept.
    const QPixmap &picture() const { return m_picture; }

Q_SIGNALS:
    // The kept picture went: whatever the widget composed from it goes too.
    void dropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wholeInView() const;
    void watchAncestors();
    void unwatchAncestors();

    QWidget *m_widget;
    QPixmap m_picture;
    QPoint m_at;            // the widget's place in its window when the picture was taken
    QSize m_windowSize;     // and the window's size
    bool m_refused = false; // the page there lets something through
    QList<QPointer<QWidget>> m_ancestors;
};

} // namespace kav::app
