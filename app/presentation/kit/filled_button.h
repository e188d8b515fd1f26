#pragma once
// A filled text button: its label in a text role and ink on a rounded fill of another ink, for the
// actions a page tints in a colour of its own (a "Grant" in the brand pink, a lime bar button). The
// kit's pressable: Tab, focus ring, Enter/Space, hover tint. Its accessible name is its label unless
// one is set.
#include "presentation/kit/layout.h"

#include "presentation/widgets/pressable.h"

#include <functional>

namespace kav::app {

class FilledButton : public Pressable {
    Q_OBJECT
public:
    FilledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                 TextRole role = TextRole::strong, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;

private:
    Ink m_fill;
    Ink m_ink;
    TextRole m_role;
};

// A FilledButton; with `expand` it takes the width it is given.
FilledButton *filledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                           TextRole role = TextRole::strong, bool expand = false);

} // namespace kav::app
