#include "widgets/links/link_parts.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kav::app {

namespace {

QFont bodyFont(double size, int weight)
{
    QFont font = BrandText::body(size, {}, weight).font();
    return font;
}

// "rgba(r,g,b,a)" for style sheets.
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

QColor withAlpha(const QColor &color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

QLabel *textLine(const QString &text, double size, const QColor &color, int weight, bool wrap,
                 QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(bodyFont(size, weight));
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(cssColor(color)));
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    if (!wrap)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel *iconLabel(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(IconSet::pixmap(name, size, color, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    label->setStyleSheet(QStringLiteral("background:transparent;"));
    return label;
}

QWidget *tintedPill(const QString &icon, const QString &text, const QColor &color, const QColor &ink,
                    double fontSize, int fillAlpha, int borderAlpha, int radius, QWidget *parent)
{
    auto *pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("pill"));
    pill->setStyleSheet(
        QStringLiteral("QFrame#pill{background:%1;border:1px solid %2;border-radius:%3px;}")
            .arg(cssColor(withAlpha(color, fillAlpha)), cssColor(withAlpha(color, borderAlpha)))
            .arg(radius));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    if (!icon.isEmpty())
        row->addWidget(iconLabel(icon, int(fontSize + 3), ink));
    auto *label = textLine(text, fontSize, ink, 600);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(label);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

IconButton *iconButton(const QString &icon, std::function<QColor()> color, const QString &accessibleName,
                       QWidget *parent)
{
    auto *button = new IconButton(icon, 20, std::move(color), {}, parent);
    button->setFixedSize(32, 32);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

QWidget *plainBox(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setAttribute(Qt::WA_TranslucentBackground);
    return box;
}

QVBoxLayout *columnIn(QWidget *box, int spacing)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout *rowIn(QWidget *box, int spacing)
{
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace kav::app
