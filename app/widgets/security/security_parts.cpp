#include "widgets/security/security_parts.h"

#include "presentation/icons/icon_set.h"
#include "presentation/widgets/kit.h"

#include <QDateTime>
#include <QToolButton>

namespace kav::app {

QToolButton *iconAction(const QString &icon, qreal size, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(IconSet::pixmap(icon, size, surfaceInk(), 2.0)));
    button->setIconSize(QSize(int(size), int(size)));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace kav::app
