#pragma once
// The one pressable base of the kit: a QAbstractButton that runs an action on a click released over
// it and on Enter, Return or Space when focused; is reached with Tab; shows the focus ring in the
// accent while focused; tints or shrinks while hovered and pressed; and paints its face through
// paintFace() (or a background painter). Give every pressable an accessible name.
#include <QAbstractButton>

#include <chrono>
#include <functional>

class QPainter;
class QVariantAnimation;

namespace kav::app {

class Pressable : public QAbstractButton {
    Q_OBJECT
public:
    enum class Feedback {
        none,   // the face paints its own hovered and pressed looks
        tint,   // a faint ink tint over the face while hovered (5 %) or pressed (10 %)
        shrink, // the face shrinks toward 0.92 and fades toward 0.6 while pressed (100 ms, ease
                // in-out), a faint tint while hovered, and a selection click before the action
    };

    static constexpr std::chrono::milliseconds pressDuration{100};
    static constexpr double pressedScale = 0.92;
    static constexpr double pressedOpacity = 0.6;

    explicit Pressable(std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setFeedback(Feedback feedback);
    Feedback feedback() const { return m_feedback; }
    // The shape of the tint and of the focus ring: a corner radius, or negative for a pill/circle.
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }
    // Paints the face when no subclass does.
    void setBackground(std::function<void(QPainter &, const QRectF &)> paint);

    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 fully pressed (shrink feedback).
    double pressProgress() const { return m_progress; }
    double currentScale() const;
    double currentOpacity() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // After the action ran.
    void tapped();

protected:
    // A pressable without an accessible name of its own is named by its tool tip.
    bool event(QEvent *event) override;
    // Paints the face in widget coordinates; the press transform and opacity are already applied.
    virtual void paintFace(QPainter &painter);
    // The colour the face paints under the focus ring (invalid, the default: see-through), so the
    // ring stands out from it.
    virtual QColor focusFace() const { return {}; }

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    void runController(bool forward);
    void activate();

    std::function<void()> m_onTap;
    std::function<void(QPainter &, const QRectF &)> m_background;
    Feedback m_feedback = Feedback::tint;
    double m_radius = 8;
    QVariantAnimation *m_controller;
    double m_progress = 0;
    bool m_hovered = false;
};

// A pressable that shows one icon (by name) centred, at `size`, in the colour `color` gives at paint
// time. Its box is the icon's size rounded up unless the caller sizes it.
class IconButton : public Pressable {
    Q_OBJECT
public:
    IconButton(const QString &icon, double size, std::function<QColor()> color, std::function<void()> onTap,
               QWidget *parent = nullptr);

    QString iconName() const { return m_icon; }

protected:
    void paintFace(QPainter &painter) override;

private:
    QString m_icon;
    double m_size;
    std::function<QColor()> m_color;
};

} // namespace kav::app
