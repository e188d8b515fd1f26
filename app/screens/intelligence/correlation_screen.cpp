#include "screens/intelligence/correlation_screen.h"

#include "core/clock.h"
#include "models/intelligence/correlation_result.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/correlation_provider.h"
#include "screens/intelligence/intel_parts.h"
#include "utils/number_format.h"

namespace kav::app {

namespace {

QColor engineInk(const QString &engine)
{
    const QColor colour = correlation::engineColour(engine);
    return colour.isValid() ? colour : mutedInk();
}

Ink confidenceInk(double confidence)
{
    switch (correlation::confidenceBand(confidence)) {
    case correlation::ConfidenceBand::high:
        return Ink::accent;
    case correlation::ConfidenceBand::medium:
        return Ink::fixed(argb(Palette::pink));
    case correlation::ConfidenceBand::low:
        break;
    }
    return Ink::muted;
}

QString percentText(double confidence)
{
    return QString::number(correlation::confidencePercent(confidence)) + u'%';
}

} // namespace

CorrelationScreen::CorrelationScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("CorrelationScreen"), parent), m_provider(new CorrelationProvider(this))
{
    GlassPage::Params params;
    QWidget *run =
        iconButton(QStringLiteral("play"), QStringLiteral("Run Correlation"), [this] { runCorrelation(); });
    run->setObjectName(QStringLiteral("runCorrelation"));
    QWidget *refreshAction = iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
        if (!m_provider->isLoading())
            reload();
    });
    refreshAction->setObjectName(QStringLiteral("refreshCorrelations"));
    params.actions = {run, refreshAction};
    setUpPage(QStringLiteral("Correlation Engine"), params);
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &CorrelationProvider::loadResults, "CorrelationProvider.loadResults");
}

void CorrelationScreen::reload()
{
    startDetached(m_provider->loadResults(), "CorrelationProvider.loadResults");
}

void CorrelationScreen::render()
{
    Column &page = body();
    page.clear();
    const CorrelationProvider &p = *m_provider;
    if (p.isLoading()) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("correlationState"));
        state->showLoading();
        page.add(state);
        page.addStretch();
        return;
    }
    QPointer<CorrelationProvider> provider(m_provider);
    page.add(choiceRows(correlation::engineFilters(), p.selectedEngine(), [provider](const QString &engine) {
        if (provider)
            provider->setSelectedEngine(engine);
    }));
    page.add(card(statRow({{QStringLiteral("Correlations"), QString::number(p.results().size())},
                           {QStringLiteral("High Confidence"),
                            QString::number(correlation::highConfidenceCount(p.results()))}}),
                  Gap::md));
    if (p.error()) {
        QWidget *retry = iconButton(QStringLiteral("refresh"), QStringLiteral("Retry"), [this] { reload(); });
        retry->setObjectName(QStringLiteral("retryCorrelations"));
        page.add(card(row(Gap::md, {icon(QStringLiteral("danger_circle"), IconSize::medium, Ink::danger),
                                    fill(text(*p.error(), TextRole::label)), retry}),
                      Gap::md, {}, argb(Palette::coralRed)));
    }
    if (p.isRunning())
        page.add(card(
            row(Gap::md,
                {new Spinner(iconPx(IconSize::medium), 2),
                 fill(column(Gap::none, {text(QStringLiteral("Running correlation..."), TextRole::strong),
                                         text(QStringLiteral("Analyzing threat patterns"), TextRole::label,
                                              Ink::muted)}))}),
            Gap::md, {}, argb(Palette::lime)));
    if (p.results().isEmpty()) {
        auto *empty = new StateView;
        empty->setObjectName(QStringLiteral("correlationState"));
        empty->showEmpty(QStringLiteral("branching_paths_up"), QStringLiteral("No Correlations"),
                         QStringLiteral("Run correlation to find threat relationships"),
                         {QStringLiteral("Run Correlation"), [this] { runCorrelation(true); }});
        page.add(empty);
    } else {
        for (const CorrelationResult &result : p.shownResults())
            page.add(resultCard(result));
    }
    page.addStretch();
}

QWidget *CorrelationScreen::resultCard(const CorrelationResult &result)
{
    const QColor colour = engineInk(result.engine);
    const QDateTime now = Clock::instance().now();
    QList<Item> items{row(
        Gap::md,
        {iconTile(correlation::engineIcon(result.engine), colour, IconSize::medium),
         fill(column(Gap::xxs, {text(result.title, TextRole::title, Ink::normal, Wrap::oneLine),
                                text(result.engine, TextRole::caption, Ink::fixed(colour), Wrap::oneLine)})),
         column(Gap::none,
                {aligned(text(percentText(result.confidence), TextRole::title,
                              confidenceInk(result.confidence), Wrap::oneLine),
                         Qt::AlignRight),
                 aligned(text(QStringLiteral("confidence"), TextRole::micro, Ink::faint, Wrap::oneLine),
                         Qt::AlignRight)})})};
    if (!result.description.isEmpty())
        items << text(result.description, TextRole::small, Ink::muted);
    items << row(
        Gap::lg,
        {headingLine(QStringLiteral("link"),
                     countedNoun(result.indicatorCount, QStringLiteral("entity"), QStringLiteral("entities")),
                     TextRole::label, Ink::muted),
         headingLine(QStringLiteral("clock_circle"), correlation::ageText(result.createdAt, now),
                     TextRole::label, Ink::muted),
         stretch()});
    if (!result.indicators.isEmpty())
        items << badgeRows(result.indicators.mid(0, 3), AppColors::errorInk());
    GlassCard *tappable =
        card(column(Gap::sm, items), Gap::lg, [this, result] { showResultDetails(result); });
    tappable->setAccessibleName(result.title);
    return tappable;
}

void CorrelationScreen::showResultDetails(const CorrelationResult &result)
{
    const QDateTime now = Clock::instance().now();
    QList<Item> facts{factLine(QStringLiteral("Confidence"), percentText(result.confidence))};
    if (!result.strength.isEmpty())
        facts << factLine(QStringLiteral("Strength"), correlation::humanStrength(result.strength));
    facts << factLine(QStringLiteral("Correlated Indicators"), QString::number(result.indicatorCount))
          << factLine(QStringLiteral("Created"), correlation::ageText(result.createdAt, now));
    QList<Item> items{text(result.title, TextRole::heading),
                      aligned(badge(result.engine, engineInk(result.engine)), Qt::AlignLeft),
                      text(result.description, TextRole::small, Ink::muted),
                      card(column(Gap::sm, facts), Gap::lg)};
    if (!result.indicators.isEmpty()) {
        items << text(QStringLiteral("Correlated Indicators (IDs)"), TextRole::title);
        for (const QString &indicator : result.indicators)
            items << card(row(Gap::md, {iconTile(QStringLiteral("danger_triangle"), argb(Palette::coralRed),
                                                 IconSize::medium),
                                        fill(text(indicator, TextRole::mono, Ink::normal, Wrap::oneLine))}),
                          Gap::md);
    }
    Column sheet(Gap::md, Insets{Gap::xl, Gap::lg, Gap::xl, Gap::xl}, false);
    sheet.add(column(Gap::md, items));
    sheet.addStretch();
    openSheet(this, sheet.widget(), 0.6, QStringLiteral("correlation_details"));
}

void CorrelationScreen::runCorrelation(bool whileRunning)
{
    if (m_provider->isRunning() && !whileRunning)
        return;
    startDetached(
        [](QPointer<CorrelationScreen> self) -> QCoro::Task<> {
            std::exception_ptr failure;
            QString summary;
            try {
                summary = co_await self->m_provider->runCorrelation();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure)
                self->showFailure(QStringLiteral("Correlation failed: "), failure,
                                  "CorrelationScreen.runCorrelation");
            else
                showSnackBar(self, summary);
        }(QPointer<CorrelationScreen>(this)),
        "CorrelationScreen.runCorrelation");
}

} // namespace kav::app
