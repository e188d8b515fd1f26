#pragma once
// The coloured label badge of the glass kit.
#include "presentation/widgets/glass_surface.h"

#include <QColor>
#include <QWidget>

namespace kav::app {

// A rounded badge tinted with `color` (fill alpha 40, border alpha 80) around one line of text in
// AppColors::glyphInk(color), weight 600, with 10 pixels of padding left and right and 5 above and
// below. As wide as its text; cut with an ellipsis when squeezed.
class GlassBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultFontSize = 12;

    GlassBadge(const QString &text, const QColor &color, double fontSize = defaultFontSize,
               QWidget *parent = nullptr);

    QString text() const { return m_line.text(); }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double fontSize() const { return m_fontSize; }
    // The colour the text is drawn in now.
    QColor textColor() const { return m_ink; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    QColor m_color;
    double m_fontSize;
    QColor m_ink;
    BoxDecoration m_decoration;
    ElidedLine m_line;
};

} // namespace kav::app
