#include "widgets/links/link_parts.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

// Enter and Return click a focused button, as Space does.
class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                if (button->isEnabled())
                    button->animateClick();
                return true;
            }
        }
        return false;
    }
};

QFont bodyFont(double size, int weight)
{
    QFont font = BrandText::body(size, {}, weight).font();
    return font;
}

} // namespace

QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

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

void styleActionButton(QPushButton *button, const QColor &color, bool filled)
{
    const QColor fill = filled ? color : withAlpha(color, 28);
    const QColor text = filled ? AppColors::resultSnackBarTextColor(color) : color;
    const QColor focus = surfaceInk();
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:12px;padding:9px 14px;}"
            "QPushButton:hover{background:%4;}"
            "QPushButton:focus{border:2px solid %5;}"
            "QPushButton:disabled{color:%6;background:%7;border-color:%7;}")
            .arg(cssColor(text), cssColor(fill), cssColor(withAlpha(color, filled ? 255 : 120)),
                 cssColor(filled ? color.lighter(110) : withAlpha(color, 50)), cssColor(focus),
                 cssColor(withAlpha(mutedInk(), 160)), cssColor(withAlpha(mutedInk(), 30))));
}

namespace {

class SheetSurface : public QWidget {
public:
    explicit SheetSurface(QWidget *content)
    {
        setObjectName(QStringLiteral("linkSheetSurface"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(0);
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(topRoundedPath(QRectF(rect()), SheetFrame::kTopRadius),
                         AppTheme::themeOf(this).scheme.surface);
    }
};

} // namespace

QWidget *sheetSurface(QWidget *content)
{
    return new SheetSurface(content);
}

void setEnabledKeepingFocus(QAbstractButton *button, bool enabled, QWidget *keeper)
{
    if (!enabled && button->hasFocus() && keeper && keeper->isEnabled() && keeper->isVisible())
        keeper->setFocus(Qt::OtherFocusReason);
    button->setEnabled(enabled);
}

QPushButton *actionButton(const QString &text, const QString &icon, const QColor &color, bool filled,
                          QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(bodyFont(14, 600));
    if (!icon.isEmpty()) {
        const QColor ink = filled ? AppColors::resultSnackBarTextColor(color) : color;
        button->setIcon(QIcon(IconSet::pixmap(icon, 18, ink, 2.0)));
        button->setIconSize(QSize(18, 18));
    }
    styleActionButton(button, color, filled);
    button->installEventFilter(new EnterClicks(button));
    return button;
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

QWidget *statItem(const QString &label, const QString &value, const QColor &color)
{
    auto *box = plainBox();
    auto *column = columnIn(box, 2);
    auto *number = textLine(value, 22, color, 700);
    number->setAlignment(Qt::AlignCenter);
    auto *caption = textLine(label, 12, AppColors::text2());
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    column->addWidget(caption);
    return box;
}

QWidget *statsCardHead(const QString &icon, const QString &title, const QString &subtitle)
{
    auto *head = plainBox();
    auto *headRow = rowIn(head, 10);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("tile"));
    tile->setFixedSize(40, 40);
    tile->setStyleSheet(QStringLiteral("QFrame#tile{background:%1;border-radius:12px;}")
                            .arg(cssColor(AppColors::accentPill())));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(iconLabel(icon, 22, AppColors::accentInk()), 0, Qt::AlignCenter);
    headRow->addWidget(tile);
    auto *titles = plainBox();
    auto *titleColumn = columnIn(titles, 2);
    titleColumn->addWidget(textLine(title, 16, surfaceInk(), 700));
    titleColumn->addWidget(textLine(subtitle, 12, AppColors::text2()));
    headRow->addWidget(titles, 1);
    return head;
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

QString historyAgeText(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = then.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 3600)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1h ago").arg(seconds / 3600);
    if (seconds < 7 * 86400)
        return QStringLiteral("%1d ago").arg(seconds / 86400);
    const QDate date = then.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QColor riskColor(double share)
{
    if (share >= 0.7)
        return AppColors::errorInk();
    if (share >= 0.2)
        return AppColors::amberInk();
    return AppColors::accentInk();
}

QWidget *riskRow(double share, QWidget *parent)
{
    share = std::clamp(share, 0.0, 1.0);
    const QColor color = riskColor(share);
    auto *box = plainBox(parent);
    auto *row = rowIn(box, 8);
    auto *caption = textLine(QStringLiteral("Risk Score:"), 12, mutedInk());
    caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(caption, 0);
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(share * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px;}"
                                      "QProgressBar::chunk{background:%2;border-radius:3px;}")
                           .arg(cssColor(withAlpha(surfaceInk(), 15)), cssColor(color)));
    row->addWidget(bar, 1);
    auto *percent = textLine(QStringLiteral("%1%").arg(int(std::floor(share * 100 + 1e-9))), 12, color, 700);
    percent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(percent, 0);
    return box;
}

} // namespace kav::app
