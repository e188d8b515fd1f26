#pragma once
// The overlays of modal routes: a dimming barrier over the whole navigator and the route's content
// above it. They are created by the navigator (Navigator::showSheet / showDialog).
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace kav::app {

class ModalRoute : public QWidget {
    Q_OBJECT
public:
    ~ModalRoute() override;

    QWidget *content() const { return m_content; }
    // The content's frame (sheet panel or dialog box); taps outside it fall on the barrier.
    QWidget *frame() const { return m_frame; }
    // 0 = fully out, 1 = fully shown.
    qreal progress() const { return m_progress; }
    bool isClosing() const { return m_closing; }

    void animateIn();
    // Runs the exit transition, then calls `finished` (not called when the route is deleted first).
    void animateOut(std::function<void()> finished);

signals:
    // The user dismissed the route: barrier tap, Escape, or a drag for sheets.
    void dismissRequested();

protected:
    ModalRoute(QWidget *content, QColor barrier, std::chrono::milliseconds enter,
               std::chrono::milliseconds exit, bool barrierDismissible, QWidget *parent);

    // Places the frame for the current progress and size.
    virtual void layoutFrame() = 0;
    void setProgress(qreal progress);
    void animateTo(qreal target, std::chrono::milliseconds duration, std::function<void()> finished);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    QWidget *m_frame = nullptr;
    QPointer<QWidget> m_content;

private:
    QMetaObject::Connection m_contentGone;
    QColor m_barrier;
    std::chrono::milliseconds m_enter;
    std::chrono::milliseconds m_exit;
    bool m_barrierDismissible;
    bool m_barrierPressed = false;
    bool m_closing = false;
    qreal m_progress = 0.0;
    QVariantAnimation *m_animation = nullptr;
};

// A modal bottom sheet: a drag handle above the content, the content on the theme's sheet surface
// (under whatever it paints itself) clipped to top corners of radius 26, sliding up from the bottom
// edge.
class SheetRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEnterDuration{250};
    static constexpr std::chrono::milliseconds kExitDuration{200};
    static constexpr int kCornerRadius = 26;
    // A sheet is no wider than the content column of a page (GlassPage::maxContentWidth) and is
    // centred in a wider window.
    static constexpr int kMaxWidth = 760;

    SheetRoute(QWidget *content, std::optional<qreal> heightFactor, QWidget *parent);

    static qreal clampHeightFactor(qreal factor);
    std::optional<qreal> heightFactor() const { return m_heightFactor; }
    // The full height of the sheet (handle included) for the current navigator size.
    int sheetHeight() const;
    // The sheet's width for the current navigator size.
    int sheetWidth() const;

    // Drag from the sheet frame, in pixels downwards from the resting place.
    void dragBy(qreal dy);
    void endDrag(qreal velocityPerSecond);

protected:
    void layoutFrame() override;

private:
    std::optional<qreal> m_heightFactor;
    QWidget *m_clip = nullptr;
    qreal m_dragOffset = 0.0;
};

// A dialog: the content at its size hint, centred, fading in over the barrier.
class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEnterDuration{150};
    static constexpr std::chrono::milliseconds kExitDuration{150};

    DialogRoute(QWidget *content, bool barrierDismissible, QWidget *parent);

protected:
    void layoutFrame() override;
};

} // namespace kav::app
