#include "widgets/dashboard/threat_stats_card.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/duotone_icon.h"
#include "utils/number_format.h"
#include "widgets/dashboard/dashboard_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// A counter: the icon and the caption over the value in large figures.
QWidget *threatCounter(const QString &name, const QString &label, const QString &value, const QColor &color,
                       const QString &icon)
{
    auto *item = transparentWidget(name);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::xs);
    row->addWidget(new DuotoneIcon(icon, 14, color));
    row->addWidget(new TextLabel(label, BrandText::body(TypeSize::caption, AppColors::text2())), 1);
    column->addLayout(row);
    auto *number = new TextLabel(value, BrandText::heading(TypeSize::display, color));
    number->setObjectName(QStringLiteral("statValue"));
    column->addWidget(number);
    return item;
}

// A severity count in a tinted box.
QWidget *severityChip(const QString &label, qint64 count, const QColor &color)
{
    auto *chip = new DashBox(GlassTheme::tintedGlassDecoration(color, 8, 0.1));
    chip->setObjectName(QStringLiteral("severityChip_") + label);
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
    column->setSpacing(Space::xxs);
    auto *number = new TextLabel(QString::number(count), BrandText::body(TypeSize::bodyLarge, color, 700));
    number->setObjectName(QStringLiteral("severityCount"));
    number->setAlignment(Qt::AlignCenter);
    column->addWidget(number);
    auto *caption =
        new TextLabel(label, BrandText::body(TypeSize::caption, AppColors::withOpacity(color, 0.8)));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return chip;
}

} // namespace

QString campaignWarningText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" active threat") +
           (count >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" targeting your device");
}

ThreatStatsCard::ThreatStatsCard(std::optional<ThreatStats> stats, std::optional<ThreatOverview> threats,
                                 bool isLoading, std::function<void()> onTap, QWidget *parent)
    : GlassCard(nullptr,
                GlassCard::Params{QMargins(Space::lg, Space::lg, Space::lg, Space::lg),
                                  QMargins(0, 0, 0, 0),
                                  std::move(onTap),
                                  {}},
                parent)
{
    setObjectName(QStringLiteral("threatStatsCard"));
    auto *content = transparentWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(Space::md);
    auto *tile = new DashBox(DashBox::fill(AppColors::withOpacity(argb(Palette::pink), 0.2), 8));
    tile->setFixedSize(36, 36);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new DuotoneIcon(QStringLiteral("chart_square"), 20, AppColors::secondaryInk()), 0,
                          Qt::AlignCenter);
    header->addWidget(tile);
    header->addWidget(new TextLabel(QStringLiteral("Threat Intelligence"), BrandText::title()), 1);
    header->addWidget(new DuotoneIcon(QStringLiteral("alt_arrow_right"), 20, Brand::text3()));
    column->addLayout(header);
    column->addSpacing(Space::lg);

    if (isLoading) {
        column->addWidget(makeBusyBody(24));
    } else if (!stats && !threats) {
        column->addWidget(makeNoticeBody(QStringLiteral("cloud_storage"), 40, Brand::text3(),
                                         {{QStringLiteral("Unable to load threat data"),
                                           BrandText::body(TypeSize::body, AppColors::text2())}}));
    } else {
        const qint64 today = threats ? threats->threatsDetectedToday : 0;
        const qint64 week = threats ? threats->threatsDetectedWeek : 0;
        auto *counters = new QHBoxLayout;
        counters->setSpacing(Space::lg);
        counters->addWidget(threatCounter(QStringLiteral("statBlockedToday"), QStringLiteral("Blocked Today"),
                                          formatCompactNumber(today), AppColors::accentInk(),
                                          QStringLiteral("shield")),
                            1);
        counters->addWidget(threatCounter(QStringLiteral("statThisWeek"), QStringLiteral("This Week"),
                                          formatCompactNumber(week), AppColors::secondaryInk(),
                                          QStringLiteral("calendar")),
                            1);
        column->addLayout(counters);
        column->addSpacing(Space::lg);

        auto count = [&](SeverityLevel level) { return stats ? stats->getCountBySeverity(level) : 0; };
        auto *chips = new QHBoxLayout;
        chips->setSpacing(Space::sm);
        chips->addWidget(severityChip(QStringLiteral("Critical"), count(SeverityLevel::critical),
                                      color(SeverityLevel::critical)),
                         1);
        chips->addWidget(
            severityChip(QStringLiteral("High"), count(SeverityLevel::high), color(SeverityLevel::high)), 1);
        chips->addWidget(severityChip(QStringLiteral("Medium"), count(SeverityLevel::medium),
                                      color(SeverityLevel::medium)),
                         1);
        column->addLayout(chips);

        const qint64 campaigns = threats ? threats->campaignsTargetingDevice : 0;
        if (campaigns > 0) {
            column->addSpacing(Space::md);
            auto *warning = new DashBox(GlassTheme::tintedGlassDecoration(argb(Palette::coralRed), 8, 0.1));
            warning->setObjectName(QStringLiteral("campaignWarning"));
            auto *row = new QHBoxLayout(warning);
            row->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
            row->setSpacing(Space::sm);
            row->addWidget(new DuotoneIcon(QStringLiteral("danger_triangle"), 20, AppColors::errorInk()));
            auto *text = new TextLabel(campaignWarningText(campaigns),
                                       BrandText::body(TypeSize::label, AppColors::errorInk()), 2);
            text->setObjectName(QStringLiteral("campaignWarningText"));
            row->addWidget(text, 1);
            column->addWidget(warning);
        }
    }
    setChild(content);
}

} // namespace kav::app
