#include "screens/intelligence/mitre_screen.h"

#include "presentation/kit/matrix_view.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/mitre_provider.h"
#include "screens/intelligence/intel_parts.h"

namespace kav::app {

namespace {

QString tacticLabel(const QString &tacticId, bool shortName)
{
    for (const mitre::MitreTactic &tactic : mitre::mobileTactics())
        if (tactic.id == tacticId)
            return shortName ? tactic.shortName : tactic.name;
    return tacticId;
}

QWidget *legendSwatch(const QColor &colour, const QString &label)
{
    return row(Gap::xs, {severityDot(colour), text(label, TextRole::caption, Ink::muted, Wrap::oneLine)});
}

} // namespace

MitreScreen::MitreScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("MitreScreen"), parent), m_provider(new MitreProvider(this))
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search techniques...");
    QWidget *info = iconButton(QStringLiteral("info_circle"), QStringLiteral("Info"), [this] { showInfo(); });
    info->setObjectName(QStringLiteral("mitreInfo"));
    options.actions = {info};
    setUpTabs(QStringLiteral("MITRE ATT&CK"),
              {{QStringLiteral("Matrix"), QStringLiteral("chart")},
               {QStringLiteral("Detections"), QStringLiteral("danger_triangle")}},
              false, std::move(options));
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &MitreProvider::init, "MitreProvider.init");
}

void MitreScreen::render()
{
    renderMatrix(tab(0));
    renderDetections(tab(1));
}

void MitreScreen::renderMatrix(Column &column)
{
    const QString current = m_matrix ? m_matrix->currentCell() : QString();
    const bool hadFocus = m_matrix && m_matrix->hasFocus();
    column.clear();
    m_matrix = nullptr;
    m_cells.clear();
    const MitreProvider &p = *m_provider;
    if (p.isLoading() || p.loadError()) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("mitreState"));
        if (p.isLoading())
            state->showLoading();
        else
            state->showError(*p.loadError(), [this] {
                if (!m_provider->isLoading())
                    startDetached(m_provider->init(), "MitreProvider.init");
            });
        column.add(state);
        column.addStretch();
        return;
    }

    const int detected = int(p.detectedTechniques().size());
    QList<Item> coverage{
        headingLine(QStringLiteral("shield_check"), QStringLiteral("MITRE ATT&CK Coverage"), TextRole::title,
                    Ink::secondary),
        statRow({{QStringLiteral("Total Techniques"), QString::number(p.totalTechniques()), Ink::secondary},
                 {QStringLiteral("Detected"), QString::number(detected),
                  detected == 0 ? Ink::accent : Ink::danger}})};
    const QList<std::pair<QString, int>> byTactic = p.detectedCountByTactic();
    if (!byTactic.isEmpty()) {
        coverage << text(QStringLiteral("Detected by Tactic:"), TextRole::label, Ink::muted);
        QStringList labels;
        for (const auto &[tacticId, count] : byTactic)
            labels << tacticLabel(tacticId, true) + QStringLiteral(": ") + QString::number(count);
        coverage << badgeRows(labels, AppColors::errorInk());
    }
    column.add(card(kav::app::column(Gap::md, coverage), Gap::lg));
    column.add(
        card(row(Gap::lg, {stretch(), legendSwatch(mutedInk(), QStringLiteral("Normal")),
                           legendSwatch(argb(Palette::pink), QStringLiteral("Selected")),
                           legendSwatch(argb(Palette::coralRed), QStringLiteral("Detected")), stretch()}),
             Gap::sm));

    QSet<QString> detectedIds;
    for (const mitre::DetectedTechnique &technique : p.detectedTechniques())
        detectedIds.insert(technique.techniqueId);
    QList<MatrixColumn> columns;
    for (const mitre::MitreTactic &tactic : p.tactics()) {
        MatrixColumn matrixColumn{tactic.id, tactic.name + u'\n' + tactic.id, {}};
        const QList<mitre::MitreTechnique> techniques = p.getTechniquesForTactic(tactic.id);
        for (qsizetype i = 0; i < techniques.size(); ++i) {
            const mitre::MitreTechnique &technique = techniques.at(i);
            const QString cellId = tactic.id + u'/' + QString::number(i);
            m_cells.insert(cellId, {tactic.id, int(i)});
            MatrixCell cell{cellId, technique.id + QStringLiteral("  ") + technique.name, 0, std::nullopt};
            if (detectedIds.contains(technique.id))
                cell.colour = argb(Palette::coralRed);
            else if (p.selectedTechniqueId() == technique.id)
                cell.colour = argb(Palette::pink);
            matrixColumn.cells.append(cell);
        }
        columns.append(matrixColumn);
    }
    m_matrix = new MatrixView;
    m_matrix->setObjectName(QStringLiteral("mitreMatrix"));
    m_matrix->setAccessibleName(QStringLiteral("ATT&CK matrix"));
    m_matrix->setColumns(columns);
    if (!current.isEmpty())
        m_matrix->setCurrentCell(current);
    connect(m_matrix, &MatrixView::cellActivated, this, &MitreScreen::openTechnique);
    column.add(m_matrix);
    if (hadFocus)
        m_matrix->setFocus();
    column.addStretch();
}

void MitreScreen::renderDetections(Column &column)
{
    column.clear();
    const QList<mitre::DetectedTechnique> &detected = m_provider->detectedTechniques();
    if (detected.isEmpty()) {
        auto *empty = new StateView;
        empty->setObjectName(QStringLiteral("detectionsState"));
        empty->showEmpty(
            QStringLiteral("shield_check"), QStringLiteral("No Techniques Detected"),
            QStringLiteral("No MITRE ATT&CK techniques have been recorded yet.\nTechniques flagged by "
                           "device scans will appear here."));
        column.add(empty);
        return;
    }
    column.add(card(
        row(Gap::md,
            {icon(QStringLiteral("danger_triangle"), IconSize::large, Ink::danger),
             fill(kav::app::column(
                 Gap::xxs,
                 {text(QStringLiteral("Threat Techniques Detected"), TextRole::title, Ink::danger),
                  text(QString::number(detected.size()) + QStringLiteral(" MITRE ATT&CK techniques found"),
                       TextRole::label, Ink::danger)}))}),
        Gap::lg, {}, argb(Palette::coralRed)));
    for (const auto &[tacticId, count] : m_provider->detectedCountByTactic()) {
        column.add(row(Gap::sm, {badge(tacticLabel(tacticId, false), argb(Palette::pink)),
                                 text(QString::number(count) + QStringLiteral(" technique(s)"),
                                      TextRole::label, Ink::muted),
                                 stretch()}));
        for (const mitre::DetectedTechnique &technique : detected)
            if (technique.tacticId == tacticId)
                column.add(card(text(technique.techniqueId, TextRole::mono), Gap::md));
    }
    column.addStretch();
}

void MitreScreen::openTechnique(const QString &cellId)
{
    const auto place = m_cells.constFind(cellId);
    if (place == m_cells.constEnd())
        return;
    const QList<mitre::MitreTechnique> techniques = m_provider->getTechniquesForTactic(place->first);
    if (place->second >= techniques.size())
        return;
    const mitre::MitreTechnique technique = techniques.at(place->second);
    m_provider->selectTechnique(technique.id);

    QList<Item> platforms{text(QStringLiteral("Platforms: "), TextRole::label, Ink::muted, Wrap::oneLine)};
    for (const QString &platform : technique.platforms)
        platforms << badge(platform, platform == u"Android" ? AppColors::accentInk() : mutedInk());
    platforms << stretch();
    QList<Item> items{row(Gap::md, {badge(technique.id, AppColors::secondaryInk()),
                                    fill(text(technique.name, TextRole::title))}),
                      text(technique.description, TextRole::small, Ink::muted), row(Gap::xs, platforms)};
    if (technique.mitigations && !technique.mitigations->isEmpty())
        items << text(QStringLiteral("Mitigations: ") + technique.mitigations->join(QStringLiteral(", ")),
                      TextRole::small, Ink::muted);
    QWidget *sheet = padded(column(Gap::md, items), {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    startDetached(
        [](QPointer<MitreScreen> self, QWidget *content) -> QCoro::Task<> {
            if (!self) {
                delete content;
                co_return;
            }
            co_await showAppSheet(self, content, 0.5, QStringLiteral("technique_detail"));
            if (self)
                self->m_provider->selectTechnique(std::nullopt);
        }(QPointer<MitreScreen>(this), sheet),
        "MitreScreen.openTechnique");
}

void MitreScreen::showInfo()
{
    SheetPanelArgs args;
    args.title = QStringLiteral("About MITRE ATT&CK");
    args.body =
        text(QStringLiteral("MITRE ATT&CK is a globally-accessible knowledge base of adversary tactics and "
                            "techniques based on real-world observations.\n\nThis view shows Mobile ATT&CK "
                            "techniques that can be used to attack mobile devices. Red items indicate "
                            "techniques that have been detected in threats found on your device."),
             TextRole::body, Ink::muted);
    args.primaryLabel = QStringLiteral("Got it");
    startDetached(
        [](QPointer<MitreScreen> self, QWidget *panel) -> QCoro::Task<> {
            co_await showAppDialog(self, panel, QStringLiteral("mitre_info"));
        }(QPointer<MitreScreen>(this), new SheetPanel(std::move(args))),
        "MitreScreen.showInfo");
}

} // namespace kav::app
