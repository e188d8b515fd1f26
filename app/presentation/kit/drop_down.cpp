#include "presentation/kit/drop_down.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kav::app {

DropDown::DropDown(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Items are drawn from the style sheet (rounded, the current and the hovered one highlighted),
    // in a popup with rounded corners.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setMouseTracking(true);
    if (QWidget *popup = view()->window(); popup && popup != window()) {
        popup->setWindowFlag(Qt::FramelessWindowHint);
        popup->setWindowFlag(Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    followBrightness(this, [this] { restyle(); });
}

// The sheet goes on this control alone (and its own popup), never on a container above it.
void DropDown::restyle()
{
    const QColor raised = AppTheme::of(AppColors::uiBrightness()).scheme.surfaceContainerHighest;
    setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; border: none; color: %1; font-size: 15px;"
                       " padding: 4px 28px 4px 0; }"
                       "QComboBox::drop-down { border: none; width: 24px; }"
                       "QComboBox::down-arrow { image: none; }"
                       "QComboBox QAbstractItemView { background: %2; color: %1; border: 1px solid %5;"
                       " border-radius: 12px; outline: none; padding: 4px; }"
                       "QComboBox QAbstractItemView::item { min-height: 34px; padding: 0 12px;"
                       " border-radius: 8px; color: %1; }"
                       "QComboBox QAbstractItemView::item:hover { background: %4; }"
                       "QComboBox QAbstractItemView::item:selected { background: %3; color: %1; }")
            .arg(surfaceInk().name(QColor::HexArgb), raised.name(QColor::HexArgb),
                 AppColors::withAlpha(AppColors::accentInk(), 50).name(QColor::HexArgb),
                 AppColors::withOpacity(surfaceInk(), 0.08).name(QColor::HexArgb),
                 Brand::border().name(QColor::HexArgb)));
}

void DropDown::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    paintChevron(painter, QPointF(width() - 11, height() / 2.0), 11, 1.8, Qt::DownArrow, mutedInk());
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 10);
}

} // namespace kav::app
