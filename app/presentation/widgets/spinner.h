#pragma once
// The kit's one indeterminate progress indicator: an arc of `stroke` turning inside a circle of
// `diameter`, breathing between a quarter and three quarters of the circle. Without a colour it
// takes the accent ink and follows the brightness.
#include <QColor>
#include <QWidget>

class QTimer;

namespace kav::app {

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(double diameter = 36, double stroke = 3, const QColor &color = {},
                     QWidget *parent = nullptr);

    // The colour drawn now.
    QColor color() const;
    // An invalid colour returns to the accent ink.
    void setColor(const QColor &color);
    double stroke() const { return m_stroke; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double m_diameter;
    double m_stroke;
    QColor m_color;
    QTimer *m_timer;
    int m_angle = 0;
};

} // namespace kav::app
