#pragma once
// A plain painted box of the kit: a fill that follows the brightness, rounded corners, an optional
// border. Icon badges, dots and bars are drawn with it instead of a style sheet.
#include <QColor>
#include <QWidget>

#include <functional>

namespace kav::app {

// A box filled with a colour (asked for at each paint, so it follows the brightness), with rounded
// corners (a negative radius makes the ends fully round) and an optional 1-pixel border.
class ColorBox : public QWidget {
    Q_OBJECT
public:
    using ColorFn = std::function<QColor()>;

    explicit ColorBox(ColorFn fill, qreal radius = -1, QWidget *parent = nullptr);

    void setFill(ColorFn fill);
    void setBorder(ColorFn border);
    QColor fillColor() const { return m_fill ? m_fill() : QColor(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorFn m_fill;
    ColorFn m_border;
    qreal m_radius;
};

} // namespace kav::app
