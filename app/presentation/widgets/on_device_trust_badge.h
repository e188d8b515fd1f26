#pragma once
// The "On-device · Private" pill: the shield-keyhole icon and the words in the accent ink on the
// brand's pill glass.
#include "presentation/theme/decoration.h"
#include "presentation/widgets/glass_surface.h"

#include <QWidget>

namespace kav::app {

class OnDeviceTrustBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *text = "On-device \u00B7 Private";
    static constexpr const char *iconName = "shield_keyhole";

    explicit OnDeviceTrustBadge(QWidget *parent = nullptr);

    QColor ink() const { return m_ink; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    QColor m_ink;
    BoxDecoration m_decoration;
    ElidedLine m_line;
};

} // namespace kav::app
