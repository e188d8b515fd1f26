#pragma once
// The dial of the scan pages: a progress ring on a grey track, optionally over a sweep disc that turns
// once per period while the scan runs, and optionally around a centre disc (a radial gradient with a
// glow, holding an icon) that pulses while the scan runs; a centre widget (a percentage) may sit in
// the middle, kept centred whenever it or the dial changes size.
//
// Motion: the turn and the pulse are endless, so they run on a FrameTicker (one shared frame, only
// while the dial can be seen). With reduced motion (MotionPreference) or with the interface's
// animations off, the dial shows its resting frame: the sweep where it starts, the disc at its own
// size, and the ring jumps to a new fraction instead of filling up to it.
#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

class QPainter;
class QVariantAnimation;

namespace kav::app {

class FrameTicker;

class ScanDial : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 8000;  // one turn of the sweep
    static constexpr int kPulseMs = 1500; // the disc grows over this, then shrinks over as long
    static constexpr double kPulseScale = 1.15;

    struct Look {
        int side = 176; // the square the dial fills
        int ringDiameter = 150;
        double stroke = 5;
        int sweepDiameter = 176;
        QColor sweepColor; // the sweep's tint (its stops fade it)
        QList<double> sweepAlphas{0.0, 0.08, 0.22, 0.0};
        int discDiameter = 0; // the centre disc at rest; 0: none
        int discIconSize = 60;
    };

    explicit ScanDial(const Look &look, QWidget *center = nullptr, QWidget *parent = nullptr);

    // Whether the scan pages move: the interface's animations are on and no reduced motion is asked.
    static bool motionAllowed();

    void setFraction(double fraction, bool animate);
    double fraction() const { return m_shown; }
    void setRingColor(const QColor &color);
    void setTrackColor(const QColor &color);
    // The centre disc's colour (its gradient and glow) and the icon it holds, drawn in `ink`.
    void setDisc(const QColor &color, const QString &icon, const QColor &ink);
    // While the scan runs the sweep is drawn; it turns and the disc pulses when motion is allowed.
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }
    // The frame clock of the turn and the pulse runs (spinning, motion allowed and the dial seen).
    bool isAnimating() const;
    // The sweep's angle in degrees and the disc's scale in this frame (0 and 1 at rest).
    double sweepAngle() const { return m_angle; }
    double discScale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMotion();
    void centreContent();
    void nextFrame();
    void paintDisc(QPainter &painter, const QPointF &centre);

    Look m_look;
    QWidget *m_center;
    double m_shown = 0;
    double m_angle = 0;
    double m_scale = 1;
    bool m_spinning = false;
    QColor m_ring;
    QColor m_track;
    QColor m_disc;
    QString m_discIcon;
    QColor m_discInk;
    FrameTicker *m_ticker;
    QVariantAnimation *m_fill;
};

} // namespace kav::app
