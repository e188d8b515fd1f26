#include "screens/intelligence/threat_graph_screen.h"

#include "presentation/kit/graph_view.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/provider_registry.h"
#include "providers/threat_hunting_provider.h"
#include "screens/intelligence/intel_parts.h"
#include "utils/number_format.h"
#include "widgets/registry_bound_page.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

namespace kav::app {

using namespace threatgraph;

namespace {

constexpr double kGraphUnits = 600; // the unit square drawn this many graph units wide

QString relationsText(int count)
{
    return countedNoun(count, QStringLiteral("relation"));
}

} // namespace

ThreatGraphScreen::ThreatGraphScreen(ThreatHuntingProvider &lists, QWidget *parent)
    : FeatureScreen(QStringLiteral("ThreatGraphScreen"), parent), m_lists(lists)
{
    GlassPage::Params params;
    QWidget *search =
        iconButton(QStringLiteral("magnifer"), QStringLiteral("Search Graph"), [this] { showSearch(); });
    search->setObjectName(QStringLiteral("searchGraph"));
    QWidget *refreshAction =
        iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); });
    refreshAction->setObjectName(QStringLiteral("refreshGraph"));
    params.actions = {search, refreshAction};
    setUpPage(QStringLiteral("Threat Graph"), params);
    watch(m_lists);
    refresh();
    // Every opening loads again; the previous lists show until the load starts.
    QTimer::singleShot(0, this, [this] { reload(); });
}

QWidget *ThreatGraphScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("ThreatGraphScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new ThreatGraphScreen(registry.get<ThreatHuntingProvider>());
                                 });
}

void ThreatGraphScreen::reload()
{
    if (!m_lists.isLoadingGraph())
        startDetached(m_lists.loadGraphData(), "ThreatHuntingProvider.loadGraphData");
}

void ThreatGraphScreen::render()
{
    m_model.syncObjects(m_lists.graphNodes(), m_lists.graphRelations());
    Column &page = body();
    page.clear();
    m_graph = nullptr;
    if (m_lists.isLoadingGraph() || m_lists.graphError() || m_model.nodes().isEmpty()) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("graphState"));
        if (m_lists.isLoadingGraph())
            state->showLoading();
        else if (m_lists.graphError())
            state->showError(
                *m_lists.graphError(), [this] { reload(); }, QStringLiteral("Graph Unavailable"));
        else
            state->showEmpty(
                QStringLiteral("structure"), QStringLiteral("No Graph Data"),
                QStringLiteral("The threat graph has no nodes yet \u2014 indicators, campaigns and actors "
                               "appear here once they are synced to the graph database."));
        page.add(state);
        page.addStretch();
        return;
    }
    page.add(graphPanel());
    page.add(sectionHeader(QStringLiteral("Entities")));
    const QList<threatgraph::GraphNode> &nodes = m_model.nodes();
    for (qsizetype i = 0; i < std::min<qsizetype>(kMaxListed, nodes.size()); ++i)
        page.add(entityCard(nodes.at(i)));
    page.addStretch();
}

QWidget *ThreatGraphScreen::graphPanel()
{
    const GraphLayout &layout = *m_model.layout();
    m_graph = new GraphView;
    m_graph->setObjectName(QStringLiteral("threatGraph"));
    m_graph->setAccessibleName(QStringLiteral("Threat graph"));
    m_graph->setMinimumHeight(320);
    m_graph->setLabelsShown(layout.nodes.size() <= kMaxLabelled);
    // The layout follows the view's shape, so the picture fills a wide card as well as a narrow one.
    m_graph->installEventFilter(this);
    showLayout();
    connect(m_graph, &GraphView::nodeActivated, this, &ThreatGraphScreen::showEntityDetails);

    QList<Item> legend;
    for (const QString &type : legendTypes(layout)) {
        legend << row(Gap::xxs, {severityDot(nodeColour(type)),
                                 text(displayType(type), TextRole::caption, Ink::muted)});
        if (legend.size() % 5 == 0)
            legend << stretch();
    }
    legend << stretch();
    return card(column(Gap::sm, {m_graph,
                                 row(Gap::md, {fill(text(caption(m_model), TextRole::caption, Ink::muted)),
                                               text(QStringLiteral("Tap a node for details"),
                                                    TextRole::caption, Ink::faint, Wrap::oneLine)}),
                                 row(Gap::md, legend)}),
                Gap::md);
}

void ThreatGraphScreen::showLayout()
{
    const GraphLayout &layout = *m_model.layout();
    const QPointF units(kGraphUnits * layout.aspect, kGraphUnits);
    QList<kav::app::GraphNode> nodes;
    for (qsizetype i = 0; i < layout.nodes.size(); ++i) {
        const threatgraph::GraphNode &node = layout.nodes.at(i);
        kav::app::GraphNode shown;
        shown.id = node.id;
        shown.label = shortLabel(node.label);
        shown.kind = node.type.toLower();
        shown.colour = nodeColour(node.type);
        shown.weight = nodeRadius(node.relationCount) / 6.8;
        const QPointF at = layout.positions.at(i);
        shown.position = QPointF(at.x() * units.x(), at.y() * units.y());
        nodes.append(shown);
    }
    QList<GraphEdge> edges;
    for (const LayoutEdge &edge : layout.edges)
        edges.append({layout.nodes.at(edge.source).id, layout.nodes.at(edge.target).id, edge.type, 1});
    m_graph->setGraph(nodes, edges);
}

bool ThreatGraphScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_graph && event->type() == QEvent::Resize && m_model.layout() && m_graph->height() > 0) {
        // In quarter steps, so a small change of the window's width keeps the picture.
        const double aspect = std::round(double(m_graph->width()) / m_graph->height() * 4) / 4;
        if (m_model.setAspect(std::max(aspect, 0.25)))
            showLayout();
    }
    return FeatureScreen::eventFilter(watched, event);
}

QWidget *ThreatGraphScreen::entityCard(const threatgraph::GraphNode &node)
{
    const QColor colour = nodeColour(node.type);
    QList<Item> trailing{
        aligned(text(relationsText(node.relationCount), TextRole::caption, Ink::muted, Wrap::oneLine),
                Qt::AlignRight)};
    if (node.confidence)
        trailing << aligned(text(QString::number(int(*node.confidence * 100)) + QStringLiteral("% conf"),
                                 TextRole::micro, Ink::accent, Wrap::oneLine),
                            Qt::AlignRight);
    const QString id = node.id;
    GlassCard *entity = card(
        row(Gap::md, {iconTile(nodeIcon(node.type), colour, IconSize::medium),
                      fill(column(Gap::xxs, {text(node.label, TextRole::strong, Ink::normal, Wrap::oneLine),
                                             text(displayType(node.type).toUpper(), TextRole::micro,
                                                  Ink::fixed(colour), Wrap::oneLine)})),
                      column(Gap::xxs, trailing)}),
        Gap::md, [this, id] { showEntityDetails(id); });
    entity->setAccessibleName(node.label);
    return entity;
}

void ThreatGraphScreen::showEntityDetails(const QString &id)
{
    const threatgraph::GraphNode *found = m_model.nodeById(id);
    if (!found)
        return;
    const threatgraph::GraphNode node = *found;
    const QColor colour = nodeColour(node.type);
    QList<Item> facts{factLine(QStringLiteral("Type"), displayType(node.type)),
                      factLine(QStringLiteral("Relations"), QString::number(node.relationCount))};
    if (node.confidence)
        facts << factLine(QStringLiteral("Confidence"), QString::number(int(*node.confidence * 100)) + u'%');
    if (node.firstSeen)
        facts << factLine(QStringLiteral("First Seen"), monthDayYear(*node.firstSeen));
    QList<Item> items{
        row(Gap::md, {iconTile(nodeIcon(node.type), colour),
                      fill(column(Gap::xs, {text(node.label, TextRole::heading),
                                            aligned(badge(displayType(node.type).toUpper(), colour),
                                                    Qt::AlignLeft)}))}),
        card(column(Gap::sm, facts), Gap::lg)};
    const QList<std::pair<QString, QString>> properties = propertyRows(node);
    if (!properties.isEmpty()) {
        items << text(QStringLiteral("Properties"), TextRole::title);
        QList<Item> propertyLines;
        for (const auto &[key, value] : properties)
            propertyLines << factLine(key, value);
        items << card(column(Gap::sm, propertyLines), Gap::lg);
    }
    const QList<GraphRelation> relations = m_model.relationsOf(node.id);
    if (!relations.isEmpty())
        items << text(QStringLiteral("Related Entities"), TextRole::title);
    QPointer<ThreatGraphScreen> self(this);
    for (const GraphRelation &relation : relations) {
        const bool outgoing = relation.from == node.id;
        const QString otherId = outgoing ? relation.to : relation.from;
        const threatgraph::GraphNode *other = m_model.nodeById(otherId);
        const QString otherType = other ? other->type : QStringLiteral("unknown");
        std::function<void()> follow;
        if (other)
            follow = [self, otherId] {
                if (!self)
                    return;
                if (Navigator *navigator = Navigator::of(self))
                    navigator->pop();
                self->showEntityDetails(otherId);
            };
        GlassCard *related = card(
            row(Gap::md,
                {iconTile(nodeIcon(otherType), nodeColour(otherType), IconSize::medium),
                 fill(column(
                     Gap::xxs,
                     {text(other ? other->label : otherId, TextRole::strong, Ink::normal, Wrap::oneLine),
                      text((outgoing ? QStringLiteral("\u2192 ") : QStringLiteral("\u2190 ")) + relation.type,
                           TextRole::caption, Ink::muted)}))}),
            Gap::md, std::move(follow));
        related->setAccessibleName(other ? other->label : otherId);
        items << related;
    }
    Column sheet(Gap::md, Insets{Gap::xl, Gap::lg, Gap::xl, Gap::xl}, false);
    sheet.add(column(Gap::md, items));
    sheet.addStretch();
    openSheet(this, sheet.widget(), 0.6, QStringLiteral("entity_details"));
}

void ThreatGraphScreen::showSearch()
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("graphSearchInput"));
    edit->setAccessibleName(QStringLiteral("Search Graph"));
    edit->setPlaceholderText(QStringLiteral("Search indicators, actors, campaigns..."));
    QPointer<QLineEdit> field(edit);
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [field] {
        if (field)
            Navigator::of(field)->pop(QVariant(field->text()));
    });
    TintButton *cancel = tintButton(QStringLiteral("Cancel"), {}, Ink::muted, false, [field] {
        if (field)
            Navigator::of(field)->pop();
    });
    QWidget *dialog = padded(
        column(Gap::lg,
               {text(QStringLiteral("Search Graph"), TextRole::heading),
                row(Gap::sm, {icon(QStringLiteral("magnifer"), IconSize::medium, Ink::muted), fill(edit)}),
                row(Gap::sm, {stretch(), cancel})}),
        Insets::all(Gap::xl));
    startDetached(
        [](QPointer<ThreatGraphScreen> self, QWidget *content) -> QCoro::Task<> {
            if (!self) {
                delete content;
                co_return;
            }
            const RouteValue value = co_await showAppDialog(self, content, QStringLiteral("graph_search"));
            if (!self || !value)
                co_return;
            const QString query = value->toString().trimmed();
            co_await self->m_lists.loadGraphData(query.isEmpty() ? std::nullopt
                                                                 : std::optional<QString>(query));
        }(QPointer<ThreatGraphScreen>(this), dialog),
        "ThreatGraphScreen.showSearch");
}

} // namespace kav::app
