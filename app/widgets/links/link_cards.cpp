#include "widgets/links/link_cards.h"

#include "core/clock.h"
#include "presentation/kit/color_box.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "utils/relative_time.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

// `content` inside `box`, `insets` apart from its edges.
QWidget *fillBox(QWidget *box, QWidget *content, Insets insets = {})
{
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(insets.left == Gap::none && insets.top == Gap::none ? content
                                                                          : padded(content, insets));
    return box;
}

QColor alpha(const QColor &colour, int value)
{
    return AppColors::withAlpha(colour, value);
}

class SheetSurface : public QWidget {
public:
    explicit SheetSurface(QWidget *content)
    {
        setObjectName(QStringLiteral("linkSheetSurface"));
        setAttribute(Qt::WA_TranslucentBackground);
        fillBox(this, content, Insets{Gap::none, Gap::sm, Gap::none, Gap::none});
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
    return formatShortDate(date);
}

QColor riskColor(double share)
{
    if (share >= 0.7)
        return AppColors::errorInk();
    if (share >= 0.2)
        return AppColors::amberInk();
    return AppColors::accentInk();
}

QWidget *riskRow(double share)
{
    share = std::clamp(share, 0.0, 1.0);
    const Ink ink = Ink::custom([share] { return riskColor(share); });
    QWidget *percent = text(QStringLiteral("%1%").arg(int(std::floor(share * 100 + 1e-9))), TextRole::label,
                            ink, Wrap::oneLine);
    return row(Gap::sm, {text(QStringLiteral("Risk Score:"), TextRole::label, Ink::muted, Wrap::oneLine),
                         fill(progressBar(share, ink)), percent});
}

QWidget *verdictPill(const QString &icon, const QString &label, const QColor &colour, const QColor &ink,
                     TextRole role)
{
    auto *box = new ColorBox([colour] { return alpha(colour, 45); }, Space::sm);
    box->setBorder([colour] { return alpha(colour, 90); });
    QList<Item> items;
    if (!icon.isEmpty())
        items << kav::app::icon(icon, IconSize::small, Ink::fixed(ink));
    items << text(label, role, Ink::fixed(ink), Wrap::oneLine);
    fillBox(box, row(Gap::xs, items), Insets::symmetric(Gap::sm, Gap::xxs));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box->setAccessibleName(label);
    return box;
}

QWidget *verdictHead(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing)
{
    return row(Gap::md, {leading,
                         fill(column(Gap::xxs, {text(title, TextRole::title, Ink::normal, Wrap::oneLine),
                                                text(subtitle, TextRole::label, Ink::muted, Wrap::oneLine)})),
                         trailing});
}

QWidget *threatsBox(const QString &countText, const QList<ThreatLine> &lines, const QColor &tint,
                    const QString &name)
{
    auto *box = new ColorBox([tint] { return tint; }, Space::md);
    box->setObjectName(name);
    QList<Item> items{
        row(Gap::sm, {kav::app::icon(QStringLiteral("danger_triangle"), IconSize::small, Ink::danger),
                      fill(text(countText, TextRole::label, Ink::danger, Wrap::oneLine))})};
    for (const ThreatLine &line : lines) {
        if (!line.dot) {
            items << text(QStringLiteral("• ") + line.text, TextRole::label, Ink::muted);
            continue;
        }
        auto *dot = new ColorBox([colour = *line.dot] { return colour; });
        dot->setFixedSize(Space::xs, Space::xs);
        items << row(Gap::sm, {dot, fill(text(line.text, TextRole::caption, Ink::muted))});
    }
    return fillBox(box, column(Gap::xs, items), Insets::symmetric(Gap::md, Gap::sm));
}

QWidget *tipLine(const QString &tip)
{
    return row(Gap::sm, {aligned(kav::app::icon(QStringLiteral("lightbulb"), IconSize::small, Ink::warning),
                                 Qt::AlignTop),
                         fill(text(tip, TextRole::label, Ink::muted))});
}

QWidget *historyRow(const HistoryRow &entry)
{
    const QColor status = entry.status;
    auto *circle = new ColorBox([status] { return alpha(status, 40); });
    const int side = int(iconPx(IconSize::xlarge)) + Space::xs;
    circle->setFixedSize(side, side);
    QWidget *inside = nullptr;
    if (entry.pending) {
        auto *spinner = new Spinner(iconPx(IconSize::small), 2);
        spinner->setObjectName(QStringLiteral("pendingIndicator"));
        inside = spinner;
    } else {
        inside = kav::app::icon(entry.icon, IconSize::small, Ink::fixed(status));
    }
    auto *circleLayout = new QVBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    circleLayout->addWidget(inside, 0, Qt::AlignCenter);

    QList<Item> items{circle,
                      fill(column(Gap::xxs, {text(entry.title, TextRole::strong, Ink::normal, Wrap::oneLine),
                                             text(historyAgeText(entry.when, Clock::instance().now()),
                                                  TextRole::caption, Ink::muted, Wrap::oneLine)}))};
    if (!entry.pending) {
        if (entry.pill)
            items << entry.pill;
        if (entry.onDelete)
            items << iconButton(QStringLiteral("close_circle"), QStringLiteral("Remove"), entry.onDelete,
                                IconSize::medium, Ink::muted);
    } else if (entry.pill) {
        delete entry.pill;
    }
    GlassCard *box = card(row(Gap::md, items), Gap::md, entry.onTap);
    box->setObjectName(entry.name);
    return box;
}

QWidget *statisticsCard(const QString &name, const QString &icon, const QString &title,
                        const QString &subtitle, const QList<Figure> &figures, QWidget *extra)
{
    QList<Item> numbers;
    for (const Figure &figure : figures)
        numbers << fill(column(Gap::xxs, {centredText(figure.value, TextRole::heading, figure.ink),
                                          centredText(figure.label, TextRole::label, Ink::muted)}));
    QList<Item> items{
        row(Gap::md, {iconTile(icon, AppColors::accentInk(), IconSize::medium),
                      fill(column(Gap::xxs, {text(title, TextRole::title, Ink::normal, Wrap::oneLine),
                                             text(subtitle, TextRole::label, Ink::muted, Wrap::oneLine)}))}),
        row(Gap::sm, numbers)};
    if (extra)
        items << extra;
    GlassCard *box = card(column(Gap::lg, items));
    box->setObjectName(name);
    return box;
}

QWidget *checkFormCard(const QString &name, const QString &title, const QString &hint, QWidget *field,
                       QWidget *button)
{
    GlassCard *box = card(column(
        Gap::md, {text(title, TextRole::title), text(hint, TextRole::small, Ink::muted), field, button}));
    box->setObjectName(name);
    return box;
}

QWidget *historyHeader(const QString &countText, QWidget *action)
{
    QWidget *count = text(countText, TextRole::strong, Ink::muted);
    count->setObjectName(QStringLiteral("historyCount"));
    QList<Item> items{fill(count)};
    if (action)
        items << action;
    return row(Gap::sm, items);
}

void fillWith(QWidget *owner, QWidget *content)
{
    fillBox(owner, content);
}

QWidget *sheetSurface(QWidget *content)
{
    return new SheetSurface(content);
}

void setEnabledKeepingFocus(QWidget *button, bool enabled, QWidget *keeper)
{
    if (!enabled && button->hasFocus() && keeper && keeper->isEnabled() && keeper->isVisible())
        keeper->setFocus(Qt::OtherFocusReason);
    button->setEnabled(enabled);
}

} // namespace kav::app
