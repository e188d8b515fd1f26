#include "screens/ml/ml_analysis_screen.h"

#include "core/clock.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/ml_analysis_provider.h"
#include "utils/relative_time.h"

#include <QPointer>

namespace kav::app {

namespace {

QColor anomalyColour(const QString &severity)
{
    const QString level = severity.toLower();
    if (level == QLatin1String("critical"))
        return argb(Palette::deepRed);
    if (level == QLatin1String("high"))
        return argb(Palette::coralRed);
    if (level == QLatin1String("medium"))
        return argb(Palette::pink);
    return argb(Palette::amber);
}

QString modelIcon(const QString &type)
{
    const QString kind = type.toLower();
    if (kind == QLatin1String("classification"))
        return QStringLiteral("filter");
    if (kind == QLatin1String("anomaly_detection"))
        return QStringLiteral("danger_triangle");
    if (kind == QLatin1String("nlp"))
        return QStringLiteral("file_text");
    return QStringLiteral("cpu");
}

Ink accuracyInk(const std::optional<double> &accuracy)
{
    if (!accuracy)
        return Ink::muted;
    if (*accuracy >= 0.9)
        return Ink::accent;
    if (*accuracy >= 0.7)
        return Ink::fixed(argb(Palette::pink));
    return Ink::fixed(argb(Palette::coralRed));
}

QString ago(const std::optional<QDateTime> &when)
{
    return when ? formatTimeAgo(*when, Clock::instance().now()) : QString();
}

QWidget *emptyView(const QString &title, const QString &message)
{
    auto *view = new StateView;
    view->showEmpty(QStringLiteral("cpu"), title, message);
    return view;
}

QWidget *metric(const QString &value, const QString &label, Ink ink)
{
    return column(Gap::none, {text(value, TextRole::strong, ink, Wrap::oneLine),
                              text(label, TextRole::micro, Ink::faint, Wrap::oneLine)});
}

QWidget *modelCard(const MLModel &model)
{
    const bool ready = model.isReady();
    QString subtitle = model.type;
    if (!model.version.isEmpty())
        subtitle += QStringLiteral(" • v") + model.version;
    QWidget *state = icon(ready ? QStringLiteral("check_circle") : QStringLiteral("close_circle"),
                          IconSize::medium, ready ? Ink::accent : Ink::muted);
    state->setToolTip(QStringLiteral("Model enable/disable is not supported by the server yet"));
    return card(column(
        Gap::md,
        {row(Gap::md,
             {iconTile(modelIcon(model.type), ready ? AppColors::accentInk() : mutedInk(), IconSize::medium),
              fill(column(Gap::none, {text(model.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                      text(subtitle, TextRole::label, Ink::muted)})),
              badge(ready ? QStringLiteral("READY") : QStringLiteral("NOT TRAINED"),
                    ready ? AppColors::accentInk() : argb(Palette::pink)),
              state}),
         row(Gap::lg,
             {fill(metric(fractionPercent(model.accuracy), QStringLiteral("Accuracy"),
                          accuracyInk(model.accuracy))),
              fill(metric(QString::number(model.trainingSize), QStringLiteral("Training Size"), Ink::muted)),
              fill(metric(QString::number(model.featureNames.size()), QStringLiteral("Features"),
                          Ink::muted))}),
         text(model.trainedAt ? QStringLiteral("Last trained ") + ago(model.trainedAt)
                              : QStringLiteral("Never trained"),
              TextRole::label, Ink::muted)}));
}

QWidget *detailLine(const QString &label, const QString &value)
{
    return row(Gap::md, {text(label, TextRole::small, Ink::muted), stretch(),
                         text(value, TextRole::strong, Ink::normal, Wrap::oneLine)});
}

} // namespace

MlAnalysisScreen::MlAnalysisScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("MlAnalysisScreen"), parent), m_provider(new MlAnalysisProvider(this))
{
    m_runButton =
        iconButton(QStringLiteral("play"), QStringLiteral("Run Analysis"), [this] { runAnalysis(); });
    m_runSpinner = new Spinner(iconPx(IconSize::medium), 2, AppColors::accentInk());
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search anomalies...");
    options.actions = {m_runSpinner, m_runButton,
                       iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
                           if (!m_provider->isLoading())
                               load();
                       })};
    setUpTabs(QStringLiteral("ML Analysis"),
              {{QStringLiteral("Models"), QStringLiteral("settings")},
               {QStringLiteral("Anomalies"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Insights"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &MlAnalysisProvider::loadData, "MlAnalysisProvider.loadData");
}

void MlAnalysisScreen::load()
{
    // A full load starts over on the first tab, as the first opening does.
    if (tabPage())
        tabPage()->animateToTab(0);
    act(
        *m_provider, [](MlAnalysisProvider &p) { return p.loadData(); }, "MlAnalysisProvider.loadData");
}

void MlAnalysisScreen::runAnalysis()
{
    if (m_provider->isAnalyzing())
        return;
    QPointer<MlAnalysisScreen> self(this);
    act(
        *m_provider,
        [self](MlAnalysisProvider &p) -> QCoro::Task<> {
            const MlAnalysisProvider::RunOutcome outcome = co_await p.runAnalysis();
            if (!self || outcome.kind == MlAnalysisProvider::RunOutcome::skipped)
                co_return;
            if (outcome.kind != MlAnalysisProvider::RunOutcome::failed && self->tabPage())
                self->tabPage()->animateToTab(1);
            if (outcome.kind == MlAnalysisProvider::RunOutcome::found)
                showSnackBar(self, outcome.message());
            else if (outcome.kind == MlAnalysisProvider::RunOutcome::failed)
                showSnackBar(self, outcome.message(), argb(Palette::coralRed),
                             std::chrono::milliseconds{4000},
                             AppColors::resultSnackBarTextColor(argb(Palette::coralRed)));
        },
        "MlAnalysisProvider.runAnalysis");
}

void MlAnalysisScreen::render()
{
    setShown(m_runSpinner, m_provider->isAnalyzing());
    setShown(m_runButton, !m_provider->isAnalyzing());
    if (!m_provider->hasLoaded() || m_provider->isLoading()) {
        for (int i = 0; i < 3; ++i) {
            tab(i).clear();
            auto *loading = new StateView;
            loading->showLoading();
            tab(i).add(loading);
        }
        return;
    }
    renderModels(tab(0));
    renderAnomalies(tab(1));
    renderInsights(tab(2));
}

QWidget *MlAnalysisScreen::loadFailedView(const QString &name)
{
    auto *failed = new StateView;
    failed->setObjectName(name);
    failed->showError(m_provider->error().value_or(QString()), [this] { load(); });
    return failed;
}

void MlAnalysisScreen::renderModels(Column &column)
{
    column.clear();
    const MlAnalysisProvider &p = *m_provider;
    if (p.error())
        column.add(loadFailedView(QStringLiteral("mlLoadError")));
    // Counts only of a list that came: a failed read is not "0 models".
    if (p.modelsRead())
        column.add(statRow({{QStringLiteral("Models"), QString::number(p.models().size())},
                            {QStringLiteral("Trained"), QString::number(p.readyModelCount())}}));
    column.add(sectionHeader(QStringLiteral("Detection Models")));
    if (p.models().isEmpty() && !p.error())
        column.add(emptyView(QStringLiteral("No Models Reported"),
                             QStringLiteral("The server did not return any ML models")));
    for (const MLModel &model : p.models())
        column.add(modelCard(model));
    column.addStretch();
}

void MlAnalysisScreen::renderAnomalies(Column &column)
{
    column.clear();
    const MlAnalysisProvider &p = *m_provider;
    if (p.modelsNotTrained()) {
        QWidget *checkAgain = tintButton(QStringLiteral("Check Again"), QStringLiteral("refresh"),
                                         Ink::accent, false, [this] { runAnalysis(); });
        checkAgain->setEnabled(!p.isAnalyzing());
        auto *untrained = new StateView;
        untrained->setObjectName(QStringLiteral("mlNotTrained"));
        untrained->showUnavailable(
            p.notTrainedMessage().value_or(
                QStringLiteral("The server-side anomaly detection model has not been trained yet.")) +
                QStringLiteral(
                    "\n\nAnomaly detection becomes available once the backend trains the isolation forest "
                    "on collected indicators. No fabricated results are shown in the meantime."),
            QStringLiteral("Anomaly Model Not Trained"));
        column.add(card(kav::app::column(Gap::md, {untrained, aligned(checkAgain, Qt::AlignRight)}), Gap::lg,
                        {}, argb(Palette::pink)));
        column.addStretch();
        return;
    }
    if (!p.anomaliesRead()) {
        // Nothing was scored, so nothing can be said to be clean.
        column.add(loadFailedView(QStringLiteral("mlAnomaliesError")));
        column.addStretch();
        return;
    }
    if (p.anomalies().isEmpty()) {
        column.add(emptyView(
            QStringLiteral("No Anomalies Detected"),
            QStringLiteral("The anomaly model scored recent indicators and found nothing anomalous. "
                           "Use Run Analysis to re-score.")));
        column.addStretch();
        return;
    }
    for (const AnomalyDetection &anomaly : p.anomalies()) {
        const QColor colour = anomalyColour(anomaly.severity);
        GlassCard *entry = card(
            kav::app::column(
                Gap::sm,
                {row(Gap::md,
                     {iconTile(QStringLiteral("danger_triangle"), colour, IconSize::medium),
                      fill(kav::app::column(Gap::none,
                                            {text(anomaly.value, TextRole::title, Ink::normal, Wrap::oneLine),
                                             text(anomaly.model, TextRole::label, Ink::muted)})),
                      badge(anomaly.severity.toUpper(), colour)}),
                 text(anomaly.description(), TextRole::small, Ink::muted),
                 row(Gap::lg,
                     {row(Gap::xs, {icon(QStringLiteral("graph_up"), IconSize::small, Ink::muted),
                                    text(QStringLiteral("Score: ") + fractionPercent(anomaly.score),
                                         TextRole::label, Ink::muted)}),
                      row(Gap::xs,
                          {icon(QStringLiteral("clock_circle"), IconSize::small, Ink::muted),
                           text(anomaly.detectedAt ? ago(anomaly.detectedAt) : QStringLiteral("Time unknown"),
                                TextRole::label, Ink::muted)}),
                      stretch()})}),
            Gap::lg, [this, anomaly] { showAnomaly(anomaly); }, colour);
        entry->setAccessibleName(anomaly.value);
        column.add(entry);
    }
    column.addStretch();
}

void MlAnalysisScreen::renderInsights(Column &column)
{
    column.clear();
    const MlAnalysisProvider &p = *m_provider;
    column.add(text(QStringLiteral("AI Insights"), TextRole::heading));
    if (!p.insightsRead())
        column.add(loadFailedView(QStringLiteral("mlInsightsError")));
    else if (p.insights().isEmpty())
        column.add(card(
            centredText(QStringLiteral("No insights yet — insights are derived from collected indicators "
                                       "and model state, and the store is empty"),
                        TextRole::small, Ink::muted)));
    for (const MLInsight &insight : p.insights())
        column.add(card(
            row(Gap::md, {aligned(iconTile(insight.icon(), insight.color(), IconSize::medium), Qt::AlignTop),
                          fill(kav::app::column(
                              Gap::xxs, {text(insight.title, TextRole::title, Ink::normal, Wrap::oneLine),
                                         text(insight.description, TextRole::small, Ink::muted)}))})));
    column.add(text(QStringLiteral("Model Performance"), TextRole::heading));
    QList<Item> bars;
    for (const MLModel &model : p.models())
        bars << kav::app::column(
            Gap::xs, {row(Gap::md, {fill(text(model.name, TextRole::small, Ink::muted, Wrap::oneLine)),
                                    text(fractionPercent(model.accuracy), TextRole::strong,
                                         model.accuracy ? Ink::accent : Ink::muted, Wrap::oneLine)}),
                      progressBar(model.accuracy.value_or(0))});
    if (bars.isEmpty())
        bars << text(QStringLiteral("No model data available"), TextRole::small, Ink::muted);
    column.add(card(kav::app::column(Gap::md, bars)));
    column.addStretch();
}

void MlAnalysisScreen::showAnomaly(const AnomalyDetection &anomaly)
{
    const QColor colour = anomalyColour(anomaly.severity);
    QWidget *content =
        padded(kav::app::column(
                   Gap::md,
                   {row(Gap::md,
                        {iconTile(QStringLiteral("danger_triangle"), colour),
                         fill(kav::app::column(
                             Gap::xs, {text(anomaly.value, TextRole::heading, Ink::normal, Wrap::oneLine),
                                       aligned(badge(anomaly.severity.toUpper(), colour), Qt::AlignLeft)}))}),
                    text(anomaly.description(), TextRole::body, Ink::muted),
                    card(kav::app::column(
                        Gap::sm,
                        {detailLine(QStringLiteral("Model"), anomaly.model),
                         detailLine(QStringLiteral("Anomaly Score"), fractionPercent(anomaly.score)),
                         detailLine(QStringLiteral("Threshold"), fractionPercent(anomaly.threshold)),
                         detailLine(QStringLiteral("Confidence"), fractionPercent(anomaly.confidence)),
                         detailLine(QStringLiteral("Detected"),
                                    anomaly.detectedAt ? ago(anomaly.detectedAt) : QStringLiteral("n/a"))})),
                    stretch()}),
               {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    startDetached(
        [](QPointer<MlAnalysisScreen> self, QWidget *sheet) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, 0.5, QStringLiteral("ml_anomaly"));
            else
                delete sheet;
        }(QPointer<MlAnalysisScreen>(this), content),
        "MlAnalysisScreen.showAnomaly");
}

} // namespace kav::app
