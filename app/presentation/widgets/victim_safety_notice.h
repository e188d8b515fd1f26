#pragma once
// Victim safety: the quick-exit header action, which takes the user straight back to the first
// screen in one tap. Nothing is cleared and the program stays open.
#include "presentation/widgets/pressable.h"

#include <QAbstractButton>

namespace kav::app {

class VictimSafety {
public:
    VictimSafety() = delete;

    // Pops the routes of the navigator around `context` until its first route is on top, with the
    // usual pop transition. Does nothing on the first route or without a navigator.
    static void quickExit(const QWidget *context);
};

// The "exit" icon at 22 in the ink; tooltip and accessible name "Quick Exit". Put it first among a
// screen's header actions.
class QuickExitAction : public Pressable {
    Q_OBJECT
public:
    static constexpr double kIconSize = 22;

    explicit QuickExitAction(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace kav::app
