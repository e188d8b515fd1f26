#include "screens/analytics/analytics_dashboard_screen.h"

#include "core/clock.h"
#include "presentation/kit/drop_down.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "providers/analytics_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/provider_registry.h"
#include "utils/number_format.h"
#include "widgets/registry_bound_page.h"

#include <QPointer>

namespace kav::app {

namespace {

Ink inkOf(const FigureColour &colour)
{
    switch (colour.ink) {
    case FigureInk::accent:
        return Ink::accent;
    case FigureInk::error:
        return Ink::danger;
    case FigureInk::secondary:
        return Ink::secondary;
    case FigureInk::muted:
        return Ink::muted;
    case FigureInk::fixed:
        break;
    }
    return Ink::fixed(colour.fixed);
}

QColor colourOf(const FigureColour &colour)
{
    return inkOf(colour).colour();
}

QWidget *shareBar(const QString &label, const Ink &ink, double fraction, const QString &percent)
{
    return column(Gap::xs, {row(Gap::md, {fill(text(label, TextRole::small, Ink::muted, Wrap::oneLine)),
                                          text(percent, TextRole::strong, ink, Wrap::oneLine)}),
                            progressBar(std::clamp(fraction, 0.0, 1.0), ink)});
}

QWidget *metricCard(const MetricFigure &metric)
{
    return card(column(
        Gap::sm, {row(Gap::sm, {iconTile(metric.icon, colourOf(metric.colour), IconSize::medium), stretch(),
                                icon(QStringLiteral("graph_up"), IconSize::small, Ink::accent)}),
                  text(metric.value, TextRole::display, Ink::normal, Wrap::oneLine),
                  text(metric.label, TextRole::label, Ink::muted, Wrap::oneLine)}));
}

QWidget *countCard(const CountFigure &figure)
{
    return card(row(Gap::md, {iconTile(figure.icon, figure.colour, IconSize::medium),
                              fill(text(figure.label, TextRole::strong, Ink::normal, Wrap::oneLine)),
                              text(QString::number(figure.count), TextRole::heading,
                                   Ink::fixed(figure.colour), Wrap::oneLine)}));
}

// Rows of two cards.
void addPairs(Column &column, const QList<QWidget *> &cards)
{
    for (qsizetype i = 0; i < cards.size(); i += 2)
        column.add(
            row(Gap::md, {fill(cards.at(i)), i + 1 < cards.size() ? fill(cards.at(i + 1)) : stretch()}));
}

} // namespace

AnalyticsDashboardScreen::AnalyticsDashboardScreen(DashboardProvider &dashboard, QWidget *parent)
    : FeatureScreen(QStringLiteral("AnalyticsDashboardScreen"), parent), m_dashboard(dashboard),
      m_analytics(new AnalyticsProvider(this))
{
    GlassTabPage::Options options;
    options.actions = {
        iconButton(QStringLiteral("calendar"), QStringLiteral("Time range"), [this] { showTimeRanges(); }),
        iconButton(QStringLiteral("document_add"), QStringLiteral("Generate Report"),
                   [this] { showReportDialog(); }),
        iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
            if (!m_dashboard.isLoading() && m_dashboard.loadState() != DashboardLoadState::refreshing)
                act(
                    m_dashboard, [](DashboardProvider &d) { return d.refresh(); },
                    "DashboardProvider.refresh");
        })};
    setUpTabs(QStringLiteral("Analytics"),
              {{QStringLiteral("Overview"), QStringLiteral("chart")},
               {QStringLiteral("Threats"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Protection"), QStringLiteral("shield")}},
              false, std::move(options));
    watch(m_dashboard);
    watch(*m_analytics);
    refresh();
    QTimer::singleShot(0, this, [this] { start(); });
}

QWidget *AnalyticsDashboardScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("AnalyticsDashboardScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new AnalyticsDashboardScreen(registry.get<DashboardProvider>());
                                 });
}

void AnalyticsDashboardScreen::start()
{
    // The application's holder is never initialised: it holds data only after a refresh.
    if (!m_dashboard.summary() && !m_dashboard.stats())
        act(
            m_dashboard, [](DashboardProvider &d) { return d.refresh(); }, "DashboardProvider.refresh");
    act(
        *m_analytics, [](AnalyticsProvider &a) { return a.loadAnalytics(); },
        "AnalyticsProvider.loadAnalytics");
}

void AnalyticsDashboardScreen::render()
{
    const DashboardLoadState state = m_dashboard.loadState();
    const bool busy = state == DashboardLoadState::loading || state == DashboardLoadState::refreshing;
    if (busy && !m_dashboard.summary() && !m_dashboard.stats()) {
        for (int i = 0; i < 3; ++i) {
            tab(i).clear();
            auto *loading = new StateView;
            loading->showLoading();
            tab(i).add(loading);
        }
        return;
    }
    renderOverview(tab(0));
    renderThreats(tab(1));
    renderProtection(tab(2));
}

void AnalyticsDashboardScreen::renderOverview(Column &column)
{
    column.clear();
    const OverviewFigures figures = m_analytics->overview(m_dashboard, Clock::instance().now());
    QList<Item> head{badge(analyticsTimeRangeLabel(m_analytics->timeRange()), AppColors::accentInk())};
    if (m_analytics->isLoading())
        head << new Spinner(iconPx(IconSize::small), 2, AppColors::accentInk());
    head << stretch();
    column.add(row(Gap::sm, head));
    if (const auto error = m_analytics->error()) {
        auto *failed = new StateView;
        failed->setObjectName(QStringLiteral("analyticsLoadError"));
        failed->showError(*error, [this] {
            act(
                *m_analytics, [](AnalyticsProvider &a) { return a.loadAnalytics(); },
                "AnalyticsProvider.loadAnalytics");
        });
        column.add(failed);
    }
    QList<QWidget *> metrics;
    for (const MetricFigure &metric : figures.metrics)
        metrics << metricCard(metric);
    addPairs(column, metrics);

    column.add(text(QStringLiteral("Detection Quality"), TextRole::heading));
    QList<Item> quality;
    for (const MetricFigure &metric : figures.quality)
        quality << fill(kav::app::column(
            Gap::none, {text(metric.value, TextRole::heading, inkOf(metric.colour), Wrap::oneLine),
                        text(metric.label, TextRole::caption, Ink::muted, Wrap::oneLine)}));
    column.add(card(row(Gap::md, quality)));

    column.add(text(QStringLiteral("Threat Distribution"), TextRole::heading));
    QList<Item> mix;
    for (const ShareFigure &share : figures.threatMix)
        mix << shareBar(share.label, inkOf(share.colour), share.fraction, share.percentText());
    column.add(card(kav::app::column(Gap::md, mix)));

    if (!figures.origins.isEmpty()) {
        column.add(text(QStringLiteral("Top Threat Origins"), TextRole::heading));
        QList<Item> origins;
        for (const ShareFigure &share : figures.origins)
            origins << shareBar(share.label, inkOf(share.colour), share.fraction, share.percentText());
        column.add(card(kav::app::column(Gap::md, origins)));
    }

    column.add(text(QStringLiteral("Recent Activity"), TextRole::heading));
    if (figures.activity.isEmpty())
        column.add(card(centredText(QStringLiteral("No recent activity"), TextRole::body, Ink::muted)));
    for (const ActivityFigure &item : figures.activity)
        column.add(card(
            row(Gap::md, {iconTile(item.icon, item.colour, IconSize::medium),
                          fill(kav::app::column(
                              Gap::none, {text(item.title, TextRole::strong, Ink::normal, Wrap::oneLine),
                                          text(item.subtitle, TextRole::label, Ink::muted, Wrap::oneLine)})),
                          text(item.time, TextRole::caption, Ink::faint, Wrap::oneLine)})));
    column.addStretch();
}

void AnalyticsDashboardScreen::renderThreats(Column &column)
{
    column.clear();
    const ThreatsFigures figures = AnalyticsProvider::threats(m_dashboard);
    const bool calm = figures.active < 1;
    const QColor tone = calm ? argb(Palette::lime) : argb(Palette::coralRed);
    column.add(
        card(row(Gap::md,
                 {iconTile(calm ? QStringLiteral("verified_check") : QStringLiteral("danger_triangle"), tone),
                  fill(kav::app::column(
                      Gap::xxs,
                      {text(calm ? QStringLiteral("No Active Threats")
                                 : formatGroupedNumber(figures.active) + QStringLiteral(" Active Threats"),
                            TextRole::heading),
                       text(QStringLiteral("In the ") + m_analytics->timeRange() + QStringLiteral(" period"),
                            TextRole::small, Ink::muted)}))}),
             Gap::lg, {}, tone));
    column.add(text(QStringLiteral("Threat Types"), TextRole::heading));
    for (const CountFigure &figure : figures.types)
        column.add(countCard(figure));
    column.add(text(QStringLiteral("By Severity"), TextRole::heading));
    for (const CountFigure &figure : figures.severities)
        column.add(countCard(figure));
    column.add(text(QStringLiteral("Threat Distribution"), TextRole::heading));
    const Ink lime = Ink::fixed(argb(Palette::lime));
    for (const auto &[label, percent] : figures.distribution)
        column.add(card(shareBar(label, lime, double(percent) / 100, QString::number(percent) + u'%')));
    column.addStretch();
}

void AnalyticsDashboardScreen::renderProtection(Column &column)
{
    column.clear();
    const ProtectionFigures figures = AnalyticsProvider::protection(m_dashboard);
    QColor tint = argb(Palette::coralRed);
    Ink number = Ink::danger;
    if (figures.tier == ProtectionFigures::excellent) {
        tint = argb(Palette::lime);
        number = Ink::accent;
    } else if (figures.tier == ProtectionFigures::good) {
        tint = argb(Palette::pink);
        number = Ink::secondary;
    }
    column.add(card(
        row(Gap::lg,
            {kav::app::column(Gap::none,
                              {text(QString::number(figures.score), TextRole::display, number, Wrap::oneLine),
                               text(QStringLiteral("score"), TextRole::caption, Ink::muted, Wrap::oneLine)}),
             fill(kav::app::column(Gap::xs, {text(QStringLiteral("Protection Score"), TextRole::heading),
                                             text(figures.message, TextRole::small, Ink::muted),
                                             progressBar(figures.score / 100.0, Ink::fixed(tint))}))}),
        Gap::lg, {}, tint));
    column.add(text(QStringLiteral("Protection Status"), TextRole::heading));
    for (const ModuleFigure &module : figures.modules)
        column.add(card(
            row(Gap::md,
                {iconTile(module.icon, module.enabled ? argb(Palette::lime) : mutedInk(), IconSize::medium),
                 fill(kav::app::column(Gap::none,
                                       {text(module.title, TextRole::strong, Ink::normal, Wrap::oneLine),
                                        text(module.subtitle, TextRole::label, Ink::muted)})),
                 icon(module.enabled ? QStringLiteral("check_circle") : QStringLiteral("close_circle"),
                      IconSize::medium, module.enabled ? Ink::accent : Ink::muted)})));
    column.add(text(QStringLiteral("Protection Stats"), TextRole::heading));
    QList<QWidget *> stats;
    for (const MetricFigure &stat : figures.quickStats)
        stats << card(kav::app::column(
            Gap::xxs, {text(stat.value, TextRole::display, inkOf(stat.colour), Wrap::oneLine),
                       text(stat.label, TextRole::label, Ink::muted, Wrap::oneLine)}));
    addPairs(column, stats);
    column.addStretch();
}

void AnalyticsDashboardScreen::showTimeRanges()
{
    QPointer<AnalyticsDashboardScreen> self(this);
    QList<Item> items{text(QStringLiteral("Time Range"), TextRole::heading)};
    for (const TimeRange &range : analyticsTimeRanges()) {
        const bool chosen = range.code == m_analytics->timeRange();
        TintButton *choice = tintButton(range.label, chosen ? QStringLiteral("check_circle") : QString(),
                                        Ink::accent, chosen, [self, code = range.code] {
                                            if (!self)
                                                return;
                                            if (Navigator *navigator = Navigator::of(self))
                                                navigator->pop();
                                            self->act(
                                                *self->m_analytics,
                                                [code](AnalyticsProvider &a) { return a.setTimeRange(code); },
                                                "AnalyticsProvider.setTimeRange");
                                        });
        items << choice;
    }
    QWidget *content = padded(kav::app::column(Gap::md, items), {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    startDetached(
        [](QPointer<AnalyticsDashboardScreen> screen, QWidget *sheet) -> QCoro::Task<> {
            if (screen)
                co_await showAppSheet(screen, sheet, std::nullopt, QStringLiteral("analytics_time_range"));
            else
                delete sheet;
        }(self, content),
        "AnalyticsDashboardScreen.showTimeRanges");
}

void AnalyticsDashboardScreen::showReportDialog()
{
    auto *types = new DropDown;
    types->setAccessibleName(QStringLiteral("Type"));
    types->addItem(QStringLiteral("Threat Landscape"), QStringLiteral("threat_landscape"));
    types->addItem(QStringLiteral("Campaign Analysis"), QStringLiteral("campaign_analysis"));
    types->addItem(QStringLiteral("Source Health"), QStringLiteral("source_health"));
    auto *formats = new DropDown;
    formats->setAccessibleName(QStringLiteral("Format"));
    for (const char *format : {"json", "csv", "html"})
        formats->addItem(QString::fromLatin1(format).toUpper(), QString::fromLatin1(format));
    QPointer<AnalyticsDashboardScreen> self(this);
    QPointer<DropDown> typeChoice(types), formatChoice(formats);
    SheetPanelArgs args;
    args.title = QStringLiteral("Generate Report");
    args.body =
        column(Gap::sm, {text(QStringLiteral("Type"), TextRole::label, Ink::muted), types,
                         text(QStringLiteral("Format"), TextRole::label, Ink::muted), formats,
                         text(QStringLiteral("Period: ") + analyticsTimeRangeLabel(m_analytics->timeRange()),
                              TextRole::label, Ink::muted)});
    args.primaryLabel = QStringLiteral("Generate");
    args.secondaryLabel = QStringLiteral("Cancel");
    // Read before the dialog goes: the choices are part of it.
    auto chosen = std::make_shared<std::pair<QString, QString>>(QStringLiteral("threat_landscape"),
                                                                QStringLiteral("json"));
    connect(types, &QComboBox::currentIndexChanged, types,
            [chosen, typeChoice] { chosen->first = typeChoice->currentData().toString(); });
    connect(formats, &QComboBox::currentIndexChanged, formats,
            [chosen, formatChoice] { chosen->second = formatChoice->currentData().toString(); });
    args.onPrimary = [self, chosen] {
        if (!self)
            return;
        self->act(
            *self->m_analytics,
            [self, chosen](AnalyticsProvider &a) -> QCoro::Task<> {
                const auto [ok, message] = co_await a.createReport(chosen->first, chosen->second);
                if (!self)
                    co_return;
                const QColor background = ok ? argb(Palette::lime) : argb(Palette::coralRed);
                showSnackBar(self, message, background, std::chrono::milliseconds{4000},
                             AppColors::resultSnackBarTextColor(background));
            },
            "AnalyticsProvider.createReport");
    };
    startDetached(
        [](QPointer<AnalyticsDashboardScreen> screen, SheetPanel *panel) -> QCoro::Task<> {
            if (screen)
                co_await showAppDialog(screen, panel, QStringLiteral("analytics_report"));
            else
                delete panel;
        }(self, new SheetPanel(std::move(args))),
        "AnalyticsDashboardScreen.showReportDialog");
}

} // namespace kav::app
