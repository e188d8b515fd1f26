#pragma once
// A labelled action button in one ink: outlined (the ink faint behind its label) or filled (the ink
// behind a label in its contrast colour), with an optional leading icon. A checkable one takes the
// filled look while checked, so a row of them reads as a segmented choice. A Pressable: Tab, focus
// ring, Enter/Return/Space.
#include "presentation/kit/layout.h"
#include "presentation/widgets/pressable.h"

#include <QString>

#include <functional>

namespace kav::app {

class TintButton : public Pressable {
    Q_OBJECT
public:
    TintButton(const QString &label, const QString &icon, Ink ink, bool filled = false,
               std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setInk(Ink ink, bool filled);
    // Filled now: a filled button, or a checkable one while checked.
    bool showsFilled() const { return m_filled || (isCheckable() && isChecked()); }
    // The ink's colour now, and the colour the label is drawn in.
    QColor inkColour() const { return m_ink.colour(); }
    QColor labelColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_icon;
    Ink m_ink;
    bool m_filled;
};

// A TintButton named by its label.
TintButton *tintButton(const QString &label, const QString &icon, Ink ink, bool filled = false,
                       std::function<void()> onTap = {});

} // namespace kav::app
