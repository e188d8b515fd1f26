#pragma once
// The home panel's status globe, with two rings that pulse out of it while protection is on, and the
// small "live" dot of its status line.
//
// Reduced motion: this desktop build has no platform setting that asks for animations to be turned
// off, so the person's wish is read from the environment variable KAV_REDUCE_MOTION ("1", "true",
// "yes" or "on"); setReduceMotionOverride replaces it (tests). With reduced motion the rings are not
// drawn and the dot stays fully opaque, while taps and the press scaling still work.
//
// Cost: both animations run on a FrameTicker at a modest frame rate, and only while the window can
// be seen (not hidden, minimised or covered). The globe (fill, border, glow and icon) is drawn once
// into a picture and reused. Over a kept picture of the page behind them (KeptBackdrop) both paint
// opaque, so a frame repaints nothing beneath them; the globe then lays itself over the page once,
// and a frame copies that and works out only the pixels of the two ring bands.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace kav::app {
class FrameTicker;
class KeptBackdrop;
} // namespace kav::app

namespace kav::app {

class MotionPreference {
public:
    MotionPreference() = delete;
    static bool reduceMotion();
    static void setReduceMotionOverride(std::optional<bool> reduce);

private:
    static inline std::optional<bool> s_override;
};

class PulsePellin : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 2800;
    // Every shared frame (8 a second): the rings grow under three pixels across a frame.
    static constexpr int kEveryNthFrame = 1;
    static constexpr int kPressMs = 110;
    static constexpr double kPressedScale = 0.94;

    PulsePellin(const QString &icon, const QColor &color, const QColor &ink, bool active, qreal size,
                std::function<void()> onTap, QWidget *parent = nullptr);

    void setLook(const QString &icon, const QColor &color, const QColor &ink);
    void setActive(bool active);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    QString icon() const { return m_icon; }
    QColor color() const { return m_color; }
    QColor ink() const { return m_ink; }
    bool isActive() const { return m_active; }
    qreal globeSize() const { return m_size; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool isPressed() const { return m_pressed; }
    double currentScale() const { return m_scale; }
    // The rings are drawn (active and motion allowed).
    bool ringsShown() const { return m_active && !m_reduceMotion; }
    // The rings' frame clock runs: rings shown and the globe can be seen.
    bool isPulsing() const;
    // The phase of the rings, 0 to 1 (0 when they do not move).
    double phase() const { return m_value; }
    // The globe's square, the hit area.
    QRectF globeRect() const;
    // While the rings move and nothing lies over the globe, the page behind it is kept as a picture
    // and the globe paints opaque over that, so a frame repaints nothing beneath it. Anything that
    // moves, resizes or re-themes the page drops the picture first.
    bool paintsOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAnimation();
    void setPressed(bool pressed);
    const QImage &globePicture(qreal devicePixelRatio);
    void nextFrame();
    const QImage &composeFrame(qreal dpr);
    const QImage &backdropOnly(qreal dpr);
    const QImage &backdropWithGlobe(qreal dpr);
    void dropComposed();

    QString m_icon;
    QColor m_color;
    QColor m_ink;
    bool m_active;
    qreal m_size;
    std::function<void()> m_onTap;
    bool m_reduceMotion = false;
    bool m_pressed = false;
    double m_scale = 1.0;
    double m_value = 0;
    FrameTicker *m_controller;
    QVariantAnimation *m_press;
    QImage m_globe; // premultiplied; the globe at rest (not pressed) or pressed, as m_globePressed says
    bool m_globePressed = false;
    KeptBackdrop *m_backdrop; // the page behind the widget, while it paints opaque
    QImage m_backdropImage;   // the kept page, opaque
    QImage m_base;            // the kept page with the globe over it, opaque
    qint64 m_baseKey = 0;
    QImage m_frame;         // the last frame composed
    qint64 m_frameBase = 0; // the composed page and globe it was made from
    struct RingSpan {
        int y, from, to;
    };
    QList<RingSpan> m_ringSpans; // the pixels its rings changed
};

class LiveDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHalfPeriodMs = 1200;
    // Every shared frame (8 a second), in step with the globe: one repaint serves both.
    static constexpr int kEveryNthFrame = 1;

    explicit LiveDot(qreal size, QWidget *parent = nullptr);

    double opacity() const { return m_opacity; }
    bool isPulsing() const;
    bool reduceMotion() const { return m_reduceMotion; }
    // While it pulses over an opaque page and nothing lies over it, the dot paints opaque over a
    // kept picture of the page behind it, as the globe does.
    bool paintsOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAnimation();

    void advance();

    qreal m_size;
    bool m_reduceMotion = false;
    double m_opacity = 1.0;
    FrameTicker *m_controller;
    KeptBackdrop *m_backdrop;
};

} // namespace kav::app
