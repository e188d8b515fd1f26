#pragma once
// A flat text button ("Skip", "Skip for now", document links): the label in a given text style, with
// the hover and press tints of the theme's text buttons.
#include "presentation/theme/brand.h"

#include "presentation/widgets/pressable.h"

#include <QMargins>

#include <functional>

namespace kav::app {

class TextLinkButton : public Pressable {
    Q_OBJECT
public:
    // `style` makes the label's font and colour; it is asked again whenever the theme changes.
    TextLinkButton(const QString &text, std::function<TextStyle()> style, QWidget *parent = nullptr);

    void setInsets(const QMargins &insets);
    TextStyle textStyle() const { return m_style(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;
    void changeEvent(QEvent *event) override;

private:
    std::function<TextStyle()> m_style;
    QMargins m_insets{12, 8, 12, 8};
};

} // namespace kav::app
