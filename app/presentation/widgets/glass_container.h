#pragma once
// The translucent glass box every card and panel of the interface is made of, and the standard card.
//
// GlassContainer draws its glass face behind `child` (inside `padding`, itself inside `margin`). The
// frosted variant (blur, the default) shows the blurred page background behind the box, an edge
// highlight and an outer shadow; the plain variant has the shadow in its decoration only. With an
// onTap the whole widget, margin included, is a button: pointing-hand cursor, a faint press tint,
// Space/Enter when focused.
#include "presentation/widgets/glass_surface.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

namespace kav::app {

class GlassContainer : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultBorderRadius = 24;

    struct Params {
        std::optional<double> borderRadius; // 24 when absent
        QMargins padding;
        QMargins margin;
        std::optional<QColor> tintColor;
        bool blur = true;
        std::function<void()> onTap;
    };

    explicit GlassContainer(QWidget *child = nullptr, QWidget *parent = nullptr);
    GlassContainer(QWidget *child, const Params &params, QWidget *parent = nullptr);

    // The content; the container takes ownership (a previous child is deleted).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    double borderRadius() const { return m_borderRadius.value_or(defaultBorderRadius); }
    void setBorderRadius(std::optional<double> radius);
    QMargins padding() const { return m_padding; }
    void setPadding(const QMargins &padding);
    QMargins margin() const { return m_margin; }
    void setMargin(const QMargins &margin);
    std::optional<QColor> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<QColor> tint);
    bool blur() const { return m_blur; }
    void setBlur(bool blur);
    // An empty function makes the box inert again.
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }
    bool isPressed() const { return m_pressed; }

    // Which ancestor paints the outer shadow (the parent by default; see GlassShadowCaster::setHost).
    void setShadowHost(QWidget *ancestor) { m_shadow->setHost(ancestor); }

    // The glass box: the widget's rectangle less the margin.
    QRect glassRect() const;
    // What the face is drawn from now, and whether a composed face is kept (tests).
    const GlassSurfaceLook &surfaceLook() const { return m_look; }
    bool holdsFace() const { return m_surface.holdsFace(); }

signals:
    // After onTap ran.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyMargins();
    void refresh();
    void activate();

    bool m_followsFocusAndHover = false;
    QWidget *m_child = nullptr;
    std::optional<double> m_borderRadius;
    QMargins m_padding;
    QMargins m_margin;
    std::optional<QColor> m_tintColor;
    bool m_blur = true;
    std::function<void()> m_onTap;
    bool m_pressed = false;
    QString m_shownName; // the accessible name taken from the texts shown

    GlassSurfaceLook m_look;
    QColor m_pressTint;
    GlassSurface m_surface;
    GlassShadowCaster *m_shadow;
};

// The standard card: a frosted GlassContainer of radius 24 with 16 pixels of padding and 12 pixels of
// space below it.
class GlassCard : public GlassContainer {
    Q_OBJECT
public:
    static constexpr QMargins defaultPadding{16, 16, 16, 16};
    static constexpr QMargins defaultMargin{0, 0, 0, 12};

    struct Params {
        QMargins padding = defaultPadding;
        QMargins margin = defaultMargin;
        std::function<void()> onTap;
        std::optional<QColor> tintColor;
    };

    explicit GlassCard(QWidget *child = nullptr, QWidget *parent = nullptr);
    GlassCard(QWidget *child, const Params &params, QWidget *parent = nullptr);
};

} // namespace kav::app
