#pragma once
// A filled text button: its label in a text role and ink on a rounded fill of another ink, for the
// actions a page tints in a colour of its own (a "Grant" in the brand pink, a lime bar button). The
// kit's pressable: Tab, focus ring, Enter/Space, hover tint. Its accessible name is its label unless
// one is set.
#include "presentation/kit/layout.h"

#include "presentation/widgets/pressable.h"

#include <functional>
#include <optional>

namespace kav::app {

class FilledButton : public Pressable {
    Q_OBJECT
public:
    FilledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                 TextRole role = TextRole::strong, QWidget *parent = nullptr);

    // An icon before the label, in the label's ink.
    void setLeadingIcon(const QString &name);
    QString leadingIcon() const { return m_icon; }
    // A hairline around the fill.
    void setOutline(Ink outline);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;

private:
    Ink m_fill;
    Ink m_ink;
    TextRole m_role;
    QString m_icon;
    std::optional<Ink> m_outline;
};

// A FilledButton; with `expand` it takes the width it is given.
FilledButton *filledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                           TextRole role = TextRole::strong, bool expand = false);
// A secondary action tinted in `colour`: its label (and optional icon) in it over a faint fill of it,
// with a hairline of it around; `solid` fills it instead, the label in the colour that reads on it.
FilledButton *tintedButton(const QString &label, const QString &icon, std::function<QColor()> colour,
                           std::function<void()> onClick, bool solid = false);

} // namespace kav::app
