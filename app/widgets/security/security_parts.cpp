#include "widgets/security/security_parts.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"

#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app {

QLabel *iconLabel(const QString &name, qreal size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(IconSet::pixmap(name, size, color, parent ? parent->devicePixelRatioF() : 2.0));
    label->setFixedSize(int(size), int(size));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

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

QWidget *emptyState(const QString &icon, const QString &title, const QString &text, const QColor &color)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 48, 32, 48);
    column->setSpacing(10);
    column->addStretch();
    column->addWidget(iconLabel(icon, 64, AppColors::withOpacity(color, 0.5), box), 0, Qt::AlignHCenter);
    auto *heading = new BrandTextLabel(title, BrandText::heading(18, color), box);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *line = new BrandTextLabel(text, BrandText::body(14, mutedInk()), box);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch();
    return box;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

QString shortDate(const QDateTime &when)
{
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

} // namespace kav::app
