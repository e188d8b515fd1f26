#include "presentation/widgets/victim_safety_notice.h"

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/kit.h"

#include <QPainter>

#include <cmath>

namespace kav::app {

void VictimSafety::quickExit(const QWidget *context)
{
    if (Navigator *navigator = Navigator::of(context))
        navigator->popUntilFirst();
}

QuickExitAction::QuickExitAction(QWidget *parent) : Pressable({}, parent)
{
    setFeedback(Feedback::tint);
    setCornerRadius(-1);
    const QString label = QStringLiteral("Quick Exit");
    setObjectName(QStringLiteral("quickExitAction"));
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] { VictimSafety::quickExit(this); });
    followBrightness(this, [this] { update(); });
}

QSize QuickExitAction::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(kIconSize));
    return {side, side};
}

void QuickExitAction::paintFace(QPainter &p)
{
    const QPixmap glyph =
        IconSet::pixmap(QStringLiteral("exit"), kIconSize, AppTheme::onSurface(this), devicePixelRatioF());
    if (!glyph.isNull()) {
        const QSizeF size = glyph.deviceIndependentSize();
        p.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
    }
}

} // namespace kav::app
