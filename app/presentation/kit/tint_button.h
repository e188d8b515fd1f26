#pragma once
// The kit's labelled action button. Most take one ink: outlined (the ink faint behind its label,
// with a hairline of it around) or filled (the ink behind a label in its contrast colour). A
// checkable one takes the filled look while checked, so a row of them reads as a segmented choice.
// A page that tints an action in colours of its own (a "Grant" in the brand pink, a lime bar button)
// gives a fill, a label ink and a text role instead, with an optional hairline. Either has an
// optional leading icon in the label's ink, and its label is never cut. A Pressable: Tab, focus
// ring, Enter/Return/Space. Its accessible name is its label unless one is set.
#include "presentation/kit/layout.h"
#include "presentation/widgets/pressable.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace kav::app {

class TintButton : public Pressable {
    Q_OBJECT
public:
    // One ink, outlined or filled.
    TintButton(const QString &label, const QString &icon, Ink ink, bool filled = false,
               std::function<void()> onTap = {}, QWidget *parent = nullptr);
    // A fill of one ink under a label in another, in `role`.
    TintButton(const QString &label, std::function<void()> onTap, Ink fill, Ink labelInk,
               TextRole role = TextRole::strong, QWidget *parent = nullptr);

    // Back to one ink, outlined or filled.
    void setInk(Ink ink, bool filled);
    // An icon before the label, in the label's ink.
    void setLeadingIcon(const QString &name);
    QString leadingIcon() const { return m_icon; }
    // A hairline around a button with a fill of its own.
    void setOutline(Ink outline);

    // Filled now: a one-ink filled button, or a checkable one while checked.
    bool showsFilled() const { return !m_fill && (m_filled || (isCheckable() && isChecked())); }
    // The ink's colour now (the fill's, for a button with a fill of its own), and the colour the
    // label is drawn in.
    QColor inkColour() const { return m_fill ? m_fill->colour() : m_ink.colour(); }
    QColor labelColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;
    QColor focusFace() const override { return faceColours().first; }
    void changeEvent(QEvent *event) override;

private:
    void setUp(const QString &label);
    // The fill and the outline of the face now.
    std::pair<QColor, QColor> faceColours() const;

    QString m_icon;
    Ink m_ink;
    bool m_filled = false;
    TextRole m_role = TextRole::strong;
    // Set for a button with a fill and label ink of its own.
    std::optional<Ink> m_fill;
    std::optional<Ink> m_label;
    std::optional<Ink> m_outline;
};

// A one-ink TintButton named by its label.
TintButton *tintButton(const QString &label, const QString &icon, Ink ink, bool filled = false,
                       std::function<void()> onTap = {});
// A TintButton with a fill and label ink of its own; with `expand` it takes the width it is given.
TintButton *filledButton(const QString &label, std::function<void()> onTap, Ink fill, Ink labelInk,
                         TextRole role = TextRole::strong, bool expand = false);

} // namespace kav::app
