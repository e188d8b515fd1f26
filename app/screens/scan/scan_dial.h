#pragma once
// The dial of the scan pages: a progress ring on a grey track, optionally over a sweep disc that turns
// once per period while the scan runs, with a centre widget (an icon or a percentage) in the middle.
#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kav::app {

class ScanDial : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int side = 176; // the square the dial fills
        int ringDiameter = 150;
        double stroke = 5;
        int sweepDiameter = 176;
        QColor sweepColor; // the sweep's tint (its stops fade it)
        QList<double> sweepAlphas{0.0, 0.08, 0.22, 0.0};
    };

    explicit ScanDial(const Look &look, QWidget *center = nullptr, QWidget *parent = nullptr);

    void setFraction(double fraction, bool animate);
    double fraction() const { return m_shown; }
    void setRingColor(const QColor &color);
    void setTrackColor(const QColor &color);
    // The sweep is drawn and turns only while spinning (and while animations are on).
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Look m_look;
    QWidget *m_center;
    double m_shown = 0;
    double m_angle = 0;
    bool m_spinning = false;
    QColor m_ring;
    QColor m_track;
    QVariantAnimation *m_rotation;
    QVariantAnimation *m_fill;
};

} // namespace kav::app
