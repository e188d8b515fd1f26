#include "screens/threat_hunting/threat_hunting_screen.h"

#include "core/clock.h"
#include "presentation/kit/graph_view.h"
#include "presentation/kit/matrix_view.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/provider_registry.h"
#include "providers/threat_hunting_provider.h"
#include "providers/threat_hunting_views.h"
#include "widgets/registry_bound_page.h"

#include <QVBoxLayout>

namespace kav::app {

namespace {

using P = ThreatHuntingProvider;

QColor colourOf(QRgb value)
{
    return argb(value);
}

Ink fixedInk(QRgb value)
{
    return Ink::fixed(argb(value));
}

QWidget *loadingView()
{
    auto *view = new StateView;
    view->showLoading();
    return view;
}

QWidget *emptyView(const QString &icon, const QString &title, const QString &message,
                   StateView::Action action = {})
{
    auto *view = new StateView;
    view->showEmpty(icon, title, message, std::move(action));
    return view;
}

// A lime action with near-black text, enabled or not.
TintButton *limeButton(const QString &label, const QString &icon, bool enabled, std::function<void()> onTap,
                       bool expand = false)
{
    TintButton *button = filledButton(label, std::move(onTap), fixedInk(Palette::lime),
                                      fixedInk(Palette::nearBlack), TextRole::strong, expand);
    if (!icon.isEmpty())
        button->setLeadingIcon(icon);
    button->setEnabled(enabled);
    return button;
}

// A label at the start and its value at the end of one line.
QWidget *resultLine(const QString &label, const QString &value)
{
    return row(Gap::md, {fill(text(label, TextRole::small, Ink::muted)), text(value, TextRole::strong)});
}

QString durationText(const HuntResult &result)
{
    return QString::number(result.durationMs() / 1000) + u's';
}

QWidget *findingPanel(const HuntFinding &finding)
{
    const QColor colour = colourOf(P::getSeverityColor(finding.severity));
    QList<Item> items{
        row(Gap::md,
            {iconTile(findingTypeIcon(finding.type), colour, IconSize::medium),
             fill(column(Gap::none, {text(finding.ruleName, TextRole::title, Ink::normal, Wrap::oneLine),
                                     text(findingTypeText(finding.type), TextRole::label, Ink::muted)})),
             badge(findingSeverityLabel(finding.severity).toUpper(), colour)}),
        text(finding.description, TextRole::small),
        row(Gap::sm, {icon(QStringLiteral("code"), IconSize::small, Ink::muted),
                      fill(text(finding.evidence, TextRole::mono, Ink::muted, Wrap::oneLine))})};
    if (!finding.mitreAttackIds.isEmpty()) {
        QList<Item> chips;
        for (const QString &technique : finding.mitreAttackIds)
            chips << badge(technique, AppColors::accentInk());
        chips << stretch();
        items << row(Gap::xs, chips);
    }
    for (const QString &advice : finding.recommendations.mid(0, 2))
        items << row(Gap::xs, {icon(QStringLiteral("arrow_right"), IconSize::small, Ink::accent),
                               fill(text(advice, TextRole::label, Ink::muted, Wrap::oneLine))});
    return card(column(Gap::sm, items));
}

QWidget *casePanel(const InvestigationCase &item, const QDateTime &now)
{
    const QColor colour = colourOf(P::getCaseStatusColor(item.status));
    return card(column(
        Gap::sm,
        {row(Gap::md, {iconTile(QStringLiteral("folder"), colour, IconSize::medium),
                       fill(column(Gap::none, {text(item.title, TextRole::title, Ink::normal, Wrap::oneLine),
                                               text(QString::number(item.relatedFindings.size()) +
                                                        QStringLiteral(" related findings"),
                                                    TextRole::label, Ink::muted)})),
                       badge(caseStatusLabel(item.status), colour)}),
         text(item.description, TextRole::small, Ink::muted),
         row(Gap::xs, {icon(QStringLiteral("clock_circle"), IconSize::small, Ink::muted),
                       fill(text(QStringLiteral("Opened ") + formatHuntDate(item.createdAt, now),
                                 TextRole::label, Ink::muted))})}));
}

Ink engineInk(const QString &engine)
{
    const auto colour = correlationEngineColour(engine);
    return colour ? fixedInk(*colour) : Ink(Ink::muted);
}

Ink confidenceInk(double confidence)
{
    if (confidence >= 0.8)
        return Ink::accent;
    if (confidence >= 0.5)
        return fixedInk(Palette::pink);
    return Ink::muted;
}

QWidget *eventPanel(const CorrelationEvent &event, const QDateTime &now)
{
    QList<Item> heading{
        text(event.engine + QStringLiteral(" correlation"), TextRole::title, Ink::normal, Wrap::oneLine)};
    if (!event.description.isEmpty())
        heading << text(event.description, TextRole::label, Ink::muted);
    QList<Item> bottom;
    if (!event.strength.isEmpty())
        bottom << badge(QString(event.strength).replace(u'_', u' '), engineInk(event.engine).colour());
    bottom << text(QString::number(event.indicators.size()) + QStringLiteral(" indicators"), TextRole::label,
                   Ink::muted)
           << stretch()
           << text(event.createdAt ? formatHuntDate(*event.createdAt, now) : QStringLiteral("unknown"),
                   TextRole::label, Ink::muted);
    return card(column(
        Gap::sm,
        {row(Gap::md, {icon(QStringLiteral("link_round"), IconSize::medium, engineInk(event.engine)),
                       fill(column(Gap::none, heading)),
                       column(Gap::none, {text(truncatedPercent(event.confidence), TextRole::title,
                                               confidenceInk(event.confidence)),
                                          text(QStringLiteral("confidence"), TextRole::micro, Ink::faint)})}),
         row(Gap::sm, bottom)}));
}

} // namespace

ThreatHuntingScreen::ThreatHuntingScreen(ThreatHuntingProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("ThreatHuntingScreen"), parent), m_provider(provider)
{
    m_header = new QWidget;
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_action = new QWidget;
    auto *actionLayout = new QVBoxLayout(m_action);
    actionLayout->setContentsMargins(0, 0, 0, 0);

    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search hunts...");
    options.actions = {m_action};
    options.header = padded(m_header, Insets::symmetric(Gap::lg, Gap::none));
    setUpTabs(QStringLiteral("Threat Hunting"),
              {{QStringLiteral("Hunts"), QStringLiteral("magnifer")},
               {QStringLiteral("Findings"), QStringLiteral("shield")},
               {QStringLiteral("Cases"), QStringLiteral("file")},
               {QStringLiteral("MITRE"), QStringLiteral("chart")},
               {QStringLiteral("Graph"), QStringLiteral("server")},
               {QStringLiteral("Correlate"), QStringLiteral("lock")},
               {QStringLiteral("ML"), QStringLiteral("cloud_storage")}},
              true, std::move(options));
    watch(m_provider);
    refresh();
    startProvider(m_provider, &P::initialize, "ThreatHuntingProvider.initialize");
    startProvider(m_provider, &P::loadGraphData, "ThreatHuntingProvider.loadGraphData");
    startProvider(m_provider, &P::loadCorrelationRules, "ThreatHuntingProvider.loadCorrelationRules");
    startProvider(m_provider, &P::loadMLModels, "ThreatHuntingProvider.loadMLModels");
}

QWidget *ThreatHuntingScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("ThreatHuntingScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new ThreatHuntingScreen(registry.get<ThreatHuntingProvider>());
                                 });
}

void ThreatHuntingScreen::render()
{
    renderHeader();
    renderHunts(tab(0));
    renderFindings(tab(1));
    renderCases(tab(2));
    renderMitre(tab(3));
    renderGraph(tab(4));
    renderCorrelations(tab(5));
    renderModels(tab(6));
}

void ThreatHuntingScreen::renderHeader()
{
    QWidget *action = nullptr;
    if (m_provider.isHunting())
        action = new Spinner(iconPx(IconSize::medium), 2, AppColors::accentInk());
    else
        action = iconButton(QStringLiteral("play"), QStringLiteral("Run All Critical Hunts"),
                            [this] { runAllCritical(); });
    action->setObjectName(QStringLiteral("runAllCritical"));
    setChild(m_action, m_actionContent, action);

    QWidget *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!m_provider.isLoading()) {
        if (m_provider.isHunting() && m_provider.currentProgress()) {
            const HuntProgress &progress = *m_provider.currentProgress();
            const auto hunt = m_provider.getHunt(progress.huntId);
            QWidget *panel = card(
                column(Gap::sm,
                       {row(Gap::md,
                            {new Spinner(iconPx(IconSize::medium), 2, AppColors::accentInk()),
                             fill(column(Gap::none, {text(hunt ? hunt->name : QStringLiteral("Running Hunt"),
                                                          TextRole::title, Ink::normal, Wrap::oneLine),
                                                     text(progress.step, TextRole::label, Ink::muted)})),
                             text(truncatedPercent(progress.progress), TextRole::title, Ink::accent)}),
                        progressBar(progress.progress)}));
            panel->setObjectName(QStringLiteral("huntProgress"));
            layout->addWidget(panel);
        } else if (!m_provider.isHunting()) {
            QWidget *stats =
                statRow({{QStringLiteral("Hunts"), QString::number(m_provider.hunts().size())},
                         {QStringLiteral("Findings"), QString::number(m_provider.totalFindings()),
                          fixedInk(Palette::pink)},
                         {QStringLiteral("Critical"), QString::number(m_provider.criticalFindingsCount()),
                          fixedInk(Palette::coralRed)},
                         {QStringLiteral("Cases"), QString::number(m_provider.openCases().size()),
                          fixedInk(Palette::lilac)}});
            stats->setObjectName(QStringLiteral("huntStats"));
            layout->addWidget(stats);
        }
    }
    setChild(m_header, m_headerContent, content);
}

void ThreatHuntingScreen::renderHunts(Column &column)
{
    column.clear();
    if (m_provider.isLoading()) {
        column.add(loadingView());
        return;
    }
    if (m_provider.hunts().isEmpty()) {
        column.add(emptyView(QStringLiteral("magnifer"), QStringLiteral("No Hunts Available"),
                             QStringLiteral("Threat hunts are loading...")));
        return;
    }
    // The search narrows the hunts by name, description or technique.
    const QString search = searchText().trimmed();
    QList<ThreatHunt> shown;
    for (const ThreatHunt &hunt : m_provider.hunts())
        if (search.isEmpty() || hunt.name.contains(search, Qt::CaseInsensitive) ||
            hunt.description.contains(search, Qt::CaseInsensitive) ||
            hunt.mitreTechniques.contains(search, Qt::CaseInsensitive))
            shown << hunt;
    if (shown.isEmpty()) {
        column.add(emptyView(QStringLiteral("magnifer"), QStringLiteral("No matching hunts"),
                             QStringLiteral("No hunt matches \"%1\"").arg(search)));
        return;
    }
    for (const auto &[priority, hunts] : huntsByPriority(shown)) {
        const QColor colour = colourOf(P::getPriorityColor(priority));
        column.add(row(Gap::sm, {severityDot(colour),
                                 fill(text(huntPriorityName(priority).toUpper() + QStringLiteral(" PRIORITY"),
                                           TextRole::caption, Ink::fixed(colour)))}));
        for (const ThreatHunt &hunt : hunts)
            column.add(huntTile(hunt));
    }
    column.addStretch();
}

QWidget *ThreatHuntingScreen::huntTile(const ThreatHunt &hunt)
{
    const QColor typeColour = colourOf(P::getHuntTypeColor(hunt.type));
    const bool running = m_provider.currentHuntId() == hunt.id;
    QList<Item> top{iconTile(huntTypeIcon(hunt.type), typeColour, IconSize::medium),
                    fill(column(Gap::none, {text(hunt.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                            text(huntTypeDisplayName(hunt.type), TextRole::label,
                                                 Ink::fixed(typeColour))}))};
    if (const auto result = huntBadge(m_provider.getHuntResult(hunt.id))) {
        QWidget *mark = badge(result->text, colourOf(result->colour));
        mark->setObjectName(QStringLiteral("huntBadge_") + hunt.id);
        top << mark;
    }
    QList<Item> bottom;
    for (const QString &technique : hunt.mitreTechniques.mid(0, 3))
        bottom << badge(technique, mutedInk());
    bottom << stretch();
    const QString id = hunt.id;
    TintButton *run = limeButton(running ? QStringLiteral("Running...") : QStringLiteral("Run Hunt"), {},
                                 !running && !m_provider.isHunting(), [this, id] { runHunt(id); });
    run->setObjectName(QStringLiteral("runHunt_") + hunt.id);
    run->setAccessibleName((running ? QStringLiteral("Running ") : QStringLiteral("Run ")) + hunt.name);
    bottom << run;
    std::function<void()> open;
    if (!running)
        open = [this, id] { showHuntDetails(id); };
    GlassCard *tile =
        card(column(Gap::sm, {row(Gap::md, top), text(hunt.description, TextRole::small, Ink::muted),
                              row(Gap::xs, bottom)}),
             Gap::lg, std::move(open));
    tile->setObjectName(QStringLiteral("hunt_") + hunt.id);
    tile->setAccessibleName(hunt.name);
    return tile;
}

void ThreatHuntingScreen::runHunt(const QString &huntId)
{
    act(
        m_provider, [huntId](P &p) -> QCoro::Task<> { co_await p.executeHunt(huntId); },
        "ThreatHuntingProvider.executeHunt");
}

void ThreatHuntingScreen::runAllCritical()
{
    act(
        m_provider, [](P &p) -> QCoro::Task<> { co_await p.executeAllCriticalHunts(); },
        "ThreatHuntingProvider.executeAllCriticalHunts");
}

void ThreatHuntingScreen::openSheet(QWidget *content, double height, const QString &route)
{
    startDetached(
        [](QPointer<ThreatHuntingScreen> self, QWidget *sheet, double share, QString name) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, share, name);
            else
                delete sheet;
        }(QPointer<ThreatHuntingScreen>(this), content, height, route),
        "ThreatHuntingScreen.openSheet");
}

void ThreatHuntingScreen::showHuntDetails(const QString &huntId)
{
    const auto found = m_provider.getHunt(huntId);
    if (!found)
        return;
    const ThreatHunt hunt = *found;
    const auto result = m_provider.getHuntResult(huntId);
    const QColor typeColour = colourOf(P::getHuntTypeColor(hunt.type));
    Column list(Gap::md, {}, false);
    list.add(
        row(Gap::md, {iconTile(huntTypeIcon(hunt.type), typeColour),
                      fill(column(Gap::none, {text(hunt.name, TextRole::heading, Ink::normal, Wrap::oneLine),
                                              text(huntTypeDisplayName(hunt.type), TextRole::label,
                                                   Ink::fixed(typeColour))}))}));
    list.add(text(hunt.description, TextRole::body));
    list.add(card(column(Gap::xs, {text(QStringLiteral("Hypothesis"), TextRole::caption, Ink::muted),
                                   text(hunt.hypothesis, TextRole::small)}),
                  Gap::md));
    list.add(text(QStringLiteral("Detection Rules"), TextRole::title));
    for (const HuntRule &rule : hunt.rules) {
        const QColor colour = colourOf(P::getSeverityColor(rule.confidence));
        list.add(
            card(row(Gap::md,
                     {icon(QStringLiteral("clipboard_text"), IconSize::medium, Ink::fixed(colour)),
                      fill(column(Gap::none, {text(rule.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                                              text(QStringLiteral("Type: ") + ruleTypeName(rule.type),
                                                   TextRole::label, Ink::muted)})),
                      text(truncatedPercent(rule.confidence), TextRole::title, Ink::fixed(colour))}),
                 Gap::md));
    }
    if (result) {
        list.add(text(QStringLiteral("Last Result"), TextRole::title));
        QList<Item> rows{resultLine(QStringLiteral("Status"), huntStatusName(result->status)),
                         resultLine(QStringLiteral("Items Scanned"), QString::number(result->itemsScanned)),
                         resultLine(QStringLiteral("Rules Matched"), QString::number(result->rulesMatched)),
                         resultLine(QStringLiteral("Findings"), QString::number(result->findings.size()))};
        if (!result->unavailableRules.isEmpty())
            rows << resultLine(QStringLiteral("Rules Not Evaluated"),
                               QString::number(result->unavailableRules.size()));
        rows << resultLine(QStringLiteral("Duration"), durationText(*result));
        list.add(card(column(Gap::sm, rows), Gap::md));
        if (!result->unavailableRules.isEmpty()) {
            list.add(text(QStringLiteral("Rules Not Evaluated"), TextRole::title));
            for (const auto &[ruleId, reason] : result->unavailableRules) {
                QString name = ruleId;
                for (const HuntRule &rule : hunt.rules)
                    if (rule.id == ruleId)
                        name = rule.name;
                list.add(card(
                    row(Gap::md,
                        {aligned(icon(QStringLiteral("danger_triangle"), IconSize::medium,
                                      fixedInk(Palette::pink)),
                                 Qt::AlignTop),
                         fill(column(Gap::none, {text(name, TextRole::strong, Ink::normal, Wrap::oneLine),
                                                 text(reason, TextRole::label, Ink::muted)}))}),
                    Gap::md));
            }
        }
    }
    QPointer<ThreatHuntingScreen> self(this);
    TintButton *run = limeButton(
        QStringLiteral("Run Hunt"), QStringLiteral("play"), !m_provider.isHunting(),
        [self, huntId] {
            if (!self)
                return;
            if (Navigator *navigator = Navigator::of(self))
                navigator->pop();
            self->runHunt(huntId);
        },
        true);
    run->setObjectName(QStringLiteral("sheetRunHunt"));
    list.add(run);
    list.addStretch();
    openSheet(padded(list.widget(), {Gap::xl, Gap::lg, Gap::xl, Gap::xl}), 0.7,
              QStringLiteral("hunt_details"));
}

void ThreatHuntingScreen::renderFindings(Column &column)
{
    column.clear();
    if (m_provider.isLoading()) {
        column.add(loadingView());
        return;
    }
    const QList<HuntFinding> findings = findingsBySeverity(m_provider.huntResults());
    if (findings.isEmpty()) {
        column.add(emptyView(QStringLiteral("check_circle"), QStringLiteral("No Findings"),
                             QStringLiteral("Run threat hunts to detect security issues")));
        return;
    }
    for (const HuntFinding &finding : findings)
        column.add(findingPanel(finding));
    column.addStretch();
}

void ThreatHuntingScreen::renderCases(Column &column)
{
    column.clear();
    if (m_provider.isLoading()) {
        column.add(loadingView());
        return;
    }
    if (m_provider.cases().isEmpty()) {
        column.add(emptyView(QStringLiteral("folder_open"), QStringLiteral("No Investigation Cases"),
                             QStringLiteral("Create cases from findings to track investigations")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const InvestigationCase &item : m_provider.cases())
        column.add(casePanel(item, now));
    column.addStretch();
}

void ThreatHuntingScreen::renderMitre(Column &column)
{
    column.clear();
    if (m_provider.isLoading()) {
        column.add(loadingView());
        return;
    }
    const auto coverage = techniqueCoverage(m_provider.hunts());
    if (coverage.isEmpty()) {
        column.add(emptyView(QStringLiteral("structure"), QStringLiteral("MITRE ATT&CK Coverage"),
                             QStringLiteral("Attack techniques covered by threat hunts")));
        return;
    }
    column.add(text(QStringLiteral("MITRE ATT&CK techniques covered by available hunts"), TextRole::small,
                    Ink::muted));
    // The coverage at a glance: one column per hunt, one cell per technique it covers.
    QHash<QString, int> huntsPerTechnique;
    for (const auto &[technique, hunts] : coverage)
        huntsPerTechnique.insert(technique, int(hunts.size()));
    QList<MatrixColumn> columns;
    for (const ThreatHunt &hunt : m_provider.hunts()) {
        MatrixColumn huntColumn{hunt.id, hunt.name, {}};
        for (const QString &technique : hunt.mitreTechniques)
            huntColumn.cells << MatrixCell{hunt.id + u'/' + technique, technique,
                                           huntsPerTechnique.value(technique), std::nullopt};
        columns << huntColumn;
    }
    auto *matrix = new MatrixView;
    matrix->setObjectName(QStringLiteral("mitreMatrix"));
    matrix->setAccessibleName(QStringLiteral("Technique coverage"));
    matrix->setColumns(columns);
    connect(matrix, &MatrixView::cellActivated, this, [this](const QString &id) {
        const QString technique = id.section(u'/', 1);
        showSnackBar(this, technique + QStringLiteral(": ") + mitreDescription(technique));
    });
    column.add(matrix);
    for (const auto &[technique, hunts] : coverage) {
        QList<Item> names;
        for (const ThreatHunt &hunt : hunts)
            names << badge(hunt.name, mutedInk());
        names << stretch();
        column.add(card(kav::app::column(
            Gap::sm, {row(Gap::md, {badge(technique, AppColors::accentInk()), stretch(),
                                    text(QString::number(hunts.size()) + QStringLiteral(" hunt(s)"),
                                         TextRole::label, Ink::muted)}),
                      text(mitreDescription(technique), TextRole::small, Ink::muted), row(Gap::xs, names)})));
    }
    column.addStretch();
}

void ThreatHuntingScreen::loadGraph()
{
    act(
        m_provider, [](P &p) -> QCoro::Task<> { co_await p.loadGraphData(); },
        "ThreatHuntingProvider.loadGraphData");
}

void ThreatHuntingScreen::renderGraph(Column &column)
{
    // Rendered again only when the graph's state changes, so the view keeps its pan and zoom while
    // hunts report progress.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(m_provider.isLoading())
                            .arg(m_provider.isLoadingGraph())
                            .arg(m_provider.graphError().value_or(QString()))
                            .arg(quintptr(m_provider.graphNodes().constData()))
                            .arg(quintptr(m_provider.graphRelations().constData()));
    if (key == m_graphKey && column.count() > 0)
        return;
    m_graphKey = key;
    column.clear();
    if (m_provider.isLoading() || m_provider.isLoadingGraph()) {
        column.add(loadingView());
        return;
    }
    if (const auto error = m_provider.graphError()) {
        auto *view = new StateView;
        view->showError(
            *error, [this] { loadGraph(); }, QStringLiteral("Graph Unavailable"));
        column.add(view);
        return;
    }
    const HuntGraph graph = m_provider.huntGraph();
    if (graph.entities.isEmpty()) {
        column.add(emptyView(QStringLiteral("structure"), QStringLiteral("No threat graph data available"),
                             {}, {QStringLiteral("Load Graph Data"), [this] { loadGraph(); }}));
        return;
    }
    QList<GraphNode> nodes;
    for (int i = 0; i < graph.shown.size(); ++i) {
        const HuntGraphNode &entity = graph.shown.at(i);
        const HuntGraphKind kind = huntGraphKind(entity.type);
        nodes << GraphNode{entity.id, entity.label,
                           kind.key,  kind.colour ? colourOf(*kind.colour) : mutedInk(),
                           1,         graph.points.at(i)};
    }
    QList<GraphEdge> edges;
    for (const auto &[from, to] : graph.edges)
        edges << GraphEdge{graph.shown.at(from).id, graph.shown.at(to).id, {}, 1};
    auto *view = new GraphView;
    view->setObjectName(QStringLiteral("huntGraph"));
    view->setAccessibleName(QStringLiteral("Threat Relationship Graph"));
    view->setMinimumHeight(px(Gap::xxxl) * 9); // about 300 pixels, the picture's own height
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // as wide as the card, never wider
    view->setGraph(nodes, edges);
    connect(view, &GraphView::nodeActivated, this, &ThreatHuntingScreen::showEntityDetails);
    m_graphView = view;
    QPointer<GraphView> guard(view);
    QList<Item> items{row(Gap::sm, {icon(QStringLiteral("structure"), IconSize::medium, Ink::accent),
                                    fill(text(QStringLiteral("Threat Relationship Graph"), TextRole::title)),
                                    iconButton(QStringLiteral("target"), QStringLiteral("Fit graph"),
                                               [guard] {
                                                   if (guard)
                                                       guard->fitToView();
                                               })}),
                      view};
    if (graph.entities.size() > graph.shown.size())
        items << text(
            QStringLiteral("Showing %1 of %2 entities — open the Threat Graph screen for the full graph")
                .arg(graph.shown.size())
                .arg(graph.entities.size()),
            TextRole::label, Ink::muted);
    column.add(card(kav::app::column(Gap::md, items)));

    // Three kinds to a line, so a long legend wraps instead of widening the page.
    QList<Item> legend{text(QStringLiteral("Legend"), TextRole::title)};
    for (qsizetype start = 0; start < graph.legend.size(); start += 3) {
        const QList<HuntGraphKind> kinds = graph.legend.mid(start, 3);
        QList<Item> line;
        for (const HuntGraphKind &kind : kinds)
            line << severityDot(kind.colour ? colourOf(*kind.colour) : mutedInk())
                 << fill(text(kind.displayName, TextRole::label, Ink::muted, Wrap::oneLine));
        for (qsizetype missing = kinds.size(); missing < 3; ++missing)
            line << stretch();
        legend << row(Gap::sm, line);
    }
    column.add(card(kav::app::column(Gap::sm, legend)));
    column.add(statRow({{QStringLiteral("Nodes"), QString::number(graph.entities.size())},
                        {QStringLiteral("Edges"), QString::number(graph.relationCount)},
                        {QStringLiteral("Types"), QString::number(graph.legend.size())}}));
    column.addStretch();
}

void ThreatHuntingScreen::showEntityDetails(const QString &id)
{
    const HuntGraph graph = m_provider.huntGraph();
    const auto found = std::find_if(graph.entities.cbegin(), graph.entities.cend(),
                                    [&id](const HuntGraphNode &node) { return node.id == id; });
    if (found == graph.entities.cend())
        return;
    const HuntGraphNode entity = *found;
    const HuntGraphKind kind = huntGraphKind(entity.type);
    const QColor colour = kind.colour ? colourOf(*kind.colour) : mutedInk();
    const int connections = m_provider.graphConnections(entity.id);
    Column list(Gap::md, {}, false);
    list.add(row(Gap::md, {icon(kind.icon, IconSize::large, Ink::fixed(colour)),
                           fill(text(entity.label, TextRole::heading, Ink::normal, Wrap::oneLine))}));
    list.add(row(Gap::none, {badge(kind.displayName.toUpper(), colour), stretch()}));
    list.add(text(connections == 1 ? QStringLiteral("Connected to 1 other entity")
                                   : QStringLiteral("Connected to %1 other entities").arg(connections),
                  TextRole::small, Ink::muted));
    const auto properties = shownProperties(entity);
    if (!properties.isEmpty()) {
        list.add(text(QStringLiteral("Properties"), TextRole::title));
        QList<Item> rows;
        for (const auto &[key, value] : properties)
            rows << resultLine(key, value);
        list.add(card(kav::app::column(Gap::sm, rows), Gap::md));
    }
    list.addStretch();
    openSheet(padded(list.widget(), {Gap::xl, Gap::lg, Gap::xl, Gap::xl}), 0.7,
              QStringLiteral("graph_entity"));
}

void ThreatHuntingScreen::renderCorrelations(Column &column)
{
    column.clear();
    if (m_provider.isLoading() || m_provider.isLoadingCorrelations()) {
        column.add(loadingView());
        return;
    }
    if (const auto error = m_provider.correlationError()) {
        auto *view = new StateView;
        view->showError(
            *error,
            [this] {
                act(
                    m_provider, [](P &p) -> QCoro::Task<> { co_await p.loadCorrelationRules(); },
                    "ThreatHuntingProvider.loadCorrelationRules");
            },
            QStringLiteral("Correlations Unavailable"));
        column.add(view);
        return;
    }
    const QList<CorrelationEvent> events = m_provider.correlationEvents();
    const QString runLabel =
        m_runningCorrelation ? QStringLiteral("Running...") : QStringLiteral("Run Correlation");
    if (events.isEmpty()) {
        column.add(emptyView(QStringLiteral("link_round"), QStringLiteral("No correlations recorded yet"), {},
                             {runLabel, [this] { runCorrelation(); }}));
        return;
    }
    const auto strong =
        std::count_if(events.cbegin(), events.cend(), [](const CorrelationEvent &e) { return e.isStrong(); });
    const auto high = std::count_if(events.cbegin(), events.cend(),
                                    [](const CorrelationEvent &e) { return e.isHighConfidence(); });
    column.add(statRow({{QStringLiteral("Correlations"), QString::number(events.size())},
                        {QStringLiteral("High Confidence"), QString::number(high)},
                        {QStringLiteral("Strong"), QString::number(strong), fixedInk(Palette::pink)}}));
    QWidget *lead = m_runningCorrelation ? static_cast<QWidget *>(new Spinner(iconPx(IconSize::medium), 2))
                                         : icon(QStringLiteral("play"), IconSize::medium, Ink::accent);
    std::function<void()> onTap;
    if (!m_runningCorrelation)
        onTap = [this] { runCorrelation(); };
    GlassCard *run = card(
        row(Gap::md,
            {lead,
             fill(kav::app::column(
                 Gap::none, {text(m_runningCorrelation ? QStringLiteral("Running Correlation...") : runLabel,
                                  TextRole::title, Ink::normal, Wrap::oneLine),
                             text(QStringLiteral("Correlate recent indicators across engines"),
                                  TextRole::label, Ink::muted)})),
             icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::faint)}),
        Gap::lg, std::move(onTap));
    run->setObjectName(QStringLiteral("runCorrelation"));
    run->setAccessibleName(QStringLiteral("Run Correlation"));
    column.add(run);
    column.add(sectionHeader(QStringLiteral("Correlation Events")));
    const QDateTime now = Clock::instance().now();
    for (const CorrelationEvent &event : events)
        column.add(eventPanel(event, now));
    column.addStretch();
}

void ThreatHuntingScreen::runCorrelation()
{
    if (m_runningCorrelation)
        return;
    m_runningCorrelation = true;
    refresh();
    startDetached(
        [](QPointer<ThreatHuntingScreen> self, QPointer<P> provider) -> QCoro::Task<> {
            QString failure;
            try {
                if (!provider)
                    co_return;
                const int found = co_await provider->runCorrelation();
                if (!self)
                    co_return;
                self->m_runningCorrelation = false;
                self->refresh();
                showSnackBar(self, correlationRunMessage(found));
                if (provider)
                    co_await provider->loadCorrelationRules();
                co_return;
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
            if (!self)
                co_return;
            self->m_runningCorrelation = false;
            self->refresh();
            showSnackBar(self, QStringLiteral("Correlation failed: ") + failure, argb(Palette::coralRed));
        }(QPointer<ThreatHuntingScreen>(this), QPointer<P>(&m_provider)),
        "ThreatHuntingScreen.runCorrelation");
}

void ThreatHuntingScreen::renderModels(Column &column)
{
    column.clear();
    if (m_provider.isLoading() || m_provider.isLoadingML()) {
        column.add(loadingView());
        return;
    }
    const QList<MlModelView> models = m_provider.modelViews();
    if (models.isEmpty()) {
        column.add(emptyView(QStringLiteral("cpu"), QStringLiteral("No ML models available"), {},
                             {QStringLiteral("Load Models"), [this] {
                                  act(
                                      m_provider, [](P &p) -> QCoro::Task<> { co_await p.loadMLModels(); },
                                      "ThreatHuntingProvider.loadMLModels");
                              }}));
        return;
    }
    int active = 0;
    int anomalies = 0;
    double accuracy = 0;
    for (const MlModelView &model : models) {
        active += model.isActive ? 1 : 0;
        anomalies += model.anomaliesDetected;
        accuracy += model.accuracy;
    }
    column.add(card(row(
        Gap::md,
        {iconTile(QStringLiteral("cpu"), AppColors::accentInk()),
         fill(kav::app::column(
             Gap::xxs,
             {text(QStringLiteral("ML Engine"), TextRole::title),
              text(QString::number(active) + QStringLiteral(" active models"), TextRole::small, Ink::muted),
              row(Gap::xs, {icon(QStringLiteral("check_circle"), IconSize::small, Ink::accent),
                            text(active > 0 ? QStringLiteral("Active") : QStringLiteral("Idle"),
                                 TextRole::label, Ink::accent),
                            fill(text(QString::number(anomalies) + QStringLiteral(" anomalies detected"),
                                      TextRole::label, Ink::muted))})}))})));
    column.add(statRow({{QStringLiteral("Models"), QString::number(models.size())},
                        {QStringLiteral("Avg Accuracy"), accuracyText(accuracy / models.size())},
                        {QStringLiteral("Anomalies"), QString::number(anomalies), fixedInk(Palette::pink)}}));
    column.add(sectionHeader(QStringLiteral("ML Models")));
    for (int i = 0; i < models.size(); ++i) {
        const MlModelView &model = models.at(i);
        const QColor tile = model.isActive ? AppColors::accentInk() : mutedInk();
        GlassCard *panel =
            card(kav::app::column(
                     Gap::sm,
                     {row(Gap::md,
                          {iconTile(QStringLiteral("cpu"), tile, IconSize::medium),
                           fill(kav::app::column(
                               Gap::none, {text(model.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                           text(model.description, TextRole::label, Ink::muted)})),
                           kav::app::column(
                               Gap::none, {text(accuracyText(model.accuracy), TextRole::title, Ink::accent),
                                           text(QStringLiteral("accuracy"), TextRole::micro, Ink::faint)})}),
                      row(Gap::sm,
                          {badge(model.type, argb(Palette::lime)),
                           badge(model.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                                 model.isActive ? argb(Palette::lime) : mutedInk()),
                           stretch(),
                           icon(QStringLiteral("danger_triangle"), IconSize::small, fixedInk(Palette::pink)),
                           text(QString::number(model.anomaliesDetected) + QStringLiteral(" anomalies"),
                                TextRole::label, Ink::muted)})}),
                 Gap::lg, [this, i] { showModelDetails(i); });
        panel->setAccessibleName(model.name);
        column.add(panel);
    }
    column.addStretch();
}

void ThreatHuntingScreen::showModelDetails(int index)
{
    const QDateTime now = Clock::instance().now();
    if (index < 0 || index >= m_provider.mlModels().size())
        return;
    const MlModelView model = m_provider.modelViews().at(index);
    Column list(Gap::md, {}, false);
    list.add(row(Gap::md,
                 {iconTile(QStringLiteral("cpu"), AppColors::accentInk()),
                  fill(kav::app::column(
                      Gap::xxs, {text(model.name, TextRole::heading, Ink::normal, Wrap::oneLine),
                                 row(Gap::none, {badge(model.type, argb(Palette::lime)), stretch()})}))}));
    list.add(text(model.description, TextRole::body));
    list.add(
        card(kav::app::column(
                 Gap::sm,
                 {resultLine(QStringLiteral("Accuracy"), accuracyText(model.accuracy)),
                  resultLine(QStringLiteral("Status"),
                             model.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive")),
                  resultLine(QStringLiteral("Anomalies Detected"), QString::number(model.anomaliesDetected)),
                  resultLine(QStringLiteral("Last Trained"), formatModelDate(model.lastTrained, now))}),
             Gap::md));
    list.addStretch();
    openSheet(padded(list.widget(), {Gap::xl, Gap::lg, Gap::xl, Gap::xl}), 0.6, QStringLiteral("ml_model"));
}

} // namespace kav::app
