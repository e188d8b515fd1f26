#include "presentation/widgets/app_sheet.h"

#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"

namespace kav::app {

void showResultSnackBar(const QWidget *context, const QString &message, const QColor &color)
{
    showSnackBar(context, message, color, kSnackBarDisplayTime, AppColors::resultSnackBarTextColor(color));
}

void showResultSnackBar(const QWidget *context, const QString &message, const QColor &color,
                        SnackBarAction action)
{
    const QColor text = AppColors::resultSnackBarTextColor(color);
    if (!action.labelColor.isValid())
        action.labelColor = text;
    showSnackBar(context, message, color, kSnackBarDisplayTime, text, std::move(action));
}

} // namespace kav::app
