#pragma once
// Shared machinery of the glass widgets:
//  - where a glass panel samples its backdrop from (the nearest page background above it),
//  - GlassSurface: the composed face of a panel (filtered backdrop slice, the panel's own shadow seen
//    through the glass, fill, border, edge highlight), rendered into an image kept by the widget and
//    redrawn only when something it depends on changes,
//  - GlassShadowCaster: a panel's outer shadow. A widget cannot paint outside its own rectangle, so the
//    shadow is painted by the panel's parent, above the parent's own painting and below the panel.
#include "presentation/theme/decoration.h"
#include "presentation/theme/glass_theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kav::app {

// The widget whose background glass panels inside it show blurred, and how it is painted.
struct GlassBackdrop {
    QWidget *page = nullptr;
    bool flat = false; // a flat fill of pageBaseColor(isDark); otherwise paintPageBackground()
    bool isDark = true;
};

// Declares `page` a backdrop for the glass panels inside it (GlassGradientBackground, GlassPage).
void setGlassBackdropSource(QWidget *page, bool flat, bool isDark);
void clearGlassBackdropSource(QWidget *page);
// The nearest declared backdrop above `widget`; else its window with the gradient page background
// of the theme in force.
GlassBackdrop glassBackdropFor(const QWidget *widget);

struct GlassSurfaceLook {
    BoxDecoration decoration;                  // fill, gradient, border, shape, radius; shadows ignored
    std::optional<BoxShadow> shadowUnderGlass; // the panel's shadow, showing through its translucent fill
    std::optional<BackdropFilter> backdrop;    // frosted: the filtered page behind the panel
    std::optional<GlassTopEdgePainter> edge;   // edge highlight, drawn last

    bool operator==(const GlassSurfaceLook &) const = default;
};

class GlassSurface {
public:
    // Paints `look` into `box` (coordinates of `widget`). The face is composed once and reused while the
    // look, box size, position in the backdrop page, page size and pixel ratio stay the same.
    void paint(QPainter &painter, const QWidget *widget, const QRectF &box, const GlassSurfaceLook &look);
    void invalidate() { m_valid = false; }
    // Lets go of the composed face (its widget is not shown); the next paint composes it again.
    void release()
    {
        m_image = QImage();
        m_valid = false;
    }
    bool holdsFace() const { return !m_image.isNull(); }
    // How many times the face was composed (tests and benchmarks).
    int composeCount() const { return m_composeCount; }

private:
    struct Key {
        GlassSurfaceLook look;
        QSizeF size;
        QPointF posInPage;
        QSize pageSize;
        bool flat = false;
        bool pageDark = true;
        qreal dpr = 1;
        bool operator==(const Key &) const = default;
    };
    void compose(const Key &key, const GlassBackdrop &backdrop, const QRectF &rectInPage);

    Key m_key;
    QImage m_image;
    bool m_valid = false;
    int m_composeCount = 0;
};

// The filtered colour of a flat backdrop: a blur leaves a flat fill unchanged, saturation does not.
QColor filteredFlatBackdrop(const QColor &base, const BackdropFilter &filter);

class GlassShadowCaster : public QObject {
    Q_OBJECT
public:
    explicit GlassShadowCaster(QWidget *caster);
    ~GlassShadowCaster() override;

    // The shadow of the box `boxInCaster` (caster coordinates) with the decoration's shape and radius;
    // no shadow when absent.
    void setShadow(std::optional<BoxShadow> shadow, const QRectF &boxInCaster,
                   BoxDecoration::Shape shape = BoxDecoration::Shape::Rectangle, double radius = 0);

    // The widget that paints the shadow: the caster's parent unless an ancestor is set here (needed
    // when the parent is not much bigger than the caster, so the shadow would be cut at its edges).
    // The host paints the shadow beneath its children, so siblings after the caster's branch lie
    // over it. nullptr returns to the parent.
    void setHost(QWidget *ancestor);
    QWidget *host() const { return m_parent; }

    QWidget *caster() const { return m_caster; }
    // The area the shadow covers, in the host's coordinates (empty without a shadow).
    QRect rectInParent() const;
    // Paints the shadow with a painter open on the host.
    void paintInParent(QPainter &painter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF localShadowRect() const;
    void attachToParent();
    void detachFromParent();
    void updateParent(const QRect &rect);

    QPoint posInHost() const;
    bool hostAbove() const;

    QPointer<QWidget> m_caster;
    QPointer<QWidget> m_parent; // the host
    QPointer<QWidget> m_requestedHost;
    QPointer<QObject> m_host; // the parent's painter of shadows
    // The widgets between the caster and a host further up: when one of them moves, so does the
    // shadow on the host.
    QList<QPointer<QWidget>> m_between;
    QPointer<QWidget> m_watchedHost; // the host, watched for a move to another parent
    bool m_climbed = false;          // the host is above a parent that paints nothing
    std::optional<BoxShadow> m_shadow;
    QRectF m_box;
    BoxDecoration::Shape m_shape = BoxDecoration::Shape::Rectangle;
    double m_radius = 0;
};

// One line of text cut with an ellipsis to the width it gets; the cut is worked out when the width,
// text or font change, never while painting.
class ElidedLine {
public:
    void set(const QString &text, const QFont &font)
    {
        if (text == m_text && font == m_font)
            return;
        m_text = text;
        m_font = font;
        m_width = -1;
    }
    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }
    double naturalWidth() const { return QFontMetricsF(m_font).horizontalAdvance(m_text); }
    double height() const { return QFontMetricsF(m_font).height(); }
    // The text as shown in `width` pixels.
    const QString &shown(double width)
    {
        if (width != m_width) {
            m_width = width;
            m_shown = QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, width);
        }
        return m_shown;
    }

private:
    QString m_text;
    QFont m_font;
    QString m_shown;
    double m_width = -1;
};

} // namespace kav::app
