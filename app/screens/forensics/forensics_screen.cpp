#include "screens/forensics/forensics_screen.h"

#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "providers/forensics_provider.h"
#include "utils/relative_time.h"

namespace kav::app {

namespace {

QColor severityColour(FindingSeverity severity)
{
    return argb(findingSeverityColor(severity));
}

QWidget *findingRow(const ForensicFinding &finding)
{
    const QColor colour = severityColour(finding.severity);
    return padded(row(Gap::md, {severityDot(colour),
                                fill(column(Gap::none, {text(finding.title, TextRole::strong),
                                                        text(finding.type, TextRole::label, Ink::muted)})),
                                badge(findingSeverityLabel(finding.severity), colour)}),
                  Insets::symmetric(Gap::none, Gap::xs));
}

QWidget *findingCard(const ForensicFinding &finding)
{
    const QColor colour = severityColour(finding.severity);
    QList<Item> items{row(Gap::sm, {badge(findingSeverityLabel(finding.severity), colour),
                                    fill(text(finding.type, TextRole::label, Ink::muted))}),
                      text(finding.title, TextRole::title),
                      text(finding.description, TextRole::small, Ink::muted)};
    if (!finding.indicators.isEmpty())
        items << text(finding.indicators.join(QStringLiteral("   ")), TextRole::mono);
    return card(column(Gap::sm, items));
}

} // namespace

ForensicsScreen::ForensicsScreen(ForensicsProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("ForensicsScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search analysis...");
    options.actions = {iconButton(
        QStringLiteral("info_circle"), QStringLiteral("About forensic analysis"), [this] { showInfo(); },
        IconSize::medium)};
    setUpTabs(QStringLiteral("Forensic Analysis"),
              {{QStringLiteral("Analyze"), QStringLiteral("magnifer")},
               {QStringLiteral("History"), QStringLiteral("history")},
               {QStringLiteral("IOCs"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(m_provider);
    refresh();
    startProvider(m_provider, &ForensicsProvider::init, "ForensicsProvider.init");
}

void ForensicsScreen::render()
{
    renderAnalyze(tab(0));
    renderHistory(tab(1));
    renderIocs(tab(2));
}

void ForensicsScreen::renderAnalyze(Column &column)
{
    column.clear();
    m_viewAllText.clear();
    const bool analyzing = m_provider.isAnalyzing();
    if (analyzing) {
        auto *spinner = new Spinner(iconPx(IconSize::large), 3);
        column.add(card(kav::app::column(
            Gap::sm, {row(Gap::sm, {spinner, fill(text(QStringLiteral("Analyzing..."), TextRole::title))}),
                      text(m_provider.statusMessage(), TextRole::small, Ink::muted),
                      progressBar(m_provider.progress())})));
    } else if (m_provider.currentAnalysis()) {
        column.add(resultCard(*m_provider.currentAnalysis()));
    }

    column.add(text(QStringLiteral("Choose Analysis Type"), TextRole::heading));
    std::function<void()> start;
    if (!analyzing)
        start = [this] {
            if (!m_provider.isAnalyzing())
                act(
                    m_provider, [](ForensicsProvider &p) -> QCoro::Task<> { co_await p.runFullAnalysis(); },
                    "ForensicsProvider.runFullAnalysis");
        };
    const Ink chevron =
        Ink::custom([analyzing] { return AppColors::withOpacity(mutedInk(), analyzing ? 0.5 : 1.0); });
    GlassCard *control =
        card(row(Gap::md, {iconTile(QStringLiteral("shield_check"), AppColors::accentInk()),
                           fill(kav::app::column(
                               Gap::xxs, {text(QStringLiteral("Full Forensic Scan"), TextRole::title),
                                          text(QStringLiteral("Comprehensive analysis for all known spyware"),
                                               TextRole::small, Ink::muted)})),
                           icon(QStringLiteral("alt_arrow_right"), IconSize::medium, chevron)}),
             Gap::lg, std::move(start));
    control->setObjectName(QStringLiteral("fullScanControl"));
    control->setAccessibleName(QStringLiteral("Full Forensic Scan"));
    column.add(control);

    column.add(card(kav::app::column(
        Gap::sm,
        {headingLine(QStringLiteral("info_circle"), QStringLiteral("About Forensic Analysis")),
         text(
             QStringLiteral(
                 "Our forensic engine uses indicators of compromise (IOCs) from Citizen Lab, Amnesty Tech "
                 "MVT, "
                 "and other security researchers to detect sophisticated spyware like Pegasus, Predator, and "
                 "stalkerware."),
             TextRole::small, Ink::muted)})));
    column.addStretch();
}

QWidget *ForensicsScreen::resultCard(const ForensicAnalysisResult &result)
{
    const QString typeName = forensicAnalysisTypeName(result.type);
    QPointer<ForensicsProvider> holder(&m_provider);
    QWidget *close = iconButton(QStringLiteral("close_circle"), QStringLiteral("Dismiss result"), [holder] {
        if (holder)
            holder->clearCurrentAnalysis();
    });
    if (result.error) {
        const QColor pink = argb(Palette::pink);
        return card(row(Gap::md, {aligned(iconTile(QStringLiteral("danger_circle"), pink), Qt::AlignTop),
                                  fill(column(Gap::xxs, {text(typeName + QStringLiteral(" Failed"),
                                                              TextRole::title, Ink::secondary),
                                                         text(*result.error, TextRole::label, Ink::muted)})),
                                  aligned(close, Qt::AlignTop)}));
    }
    const bool threat = result.hasThreat();
    const Ink ink = threat ? Ink::danger : Ink::accent;
    QList<Item> items{row(
        Gap::md,
        {iconTile(threat ? QStringLiteral("danger_triangle") : QStringLiteral("shield_check"), ink.colour()),
         fill(column(Gap::xxs,
                     {text(threat ? QStringLiteral("Threats Detected!") : QStringLiteral("No Threats Found"),
                           TextRole::title, ink),
                      text(QStringLiteral("%1 finding(s) from %2").arg(result.findings.size()).arg(typeName),
                           TextRole::small, Ink::muted)})),
         aligned(close, Qt::AlignTop)})};
    if (!result.findings.isEmpty()) {
        items << new GlassDivider;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, result.findings.size()); ++i)
            items << findingRow(result.findings.at(i));
        if (result.findings.size() > 3) {
            m_viewAllText = QStringLiteral("View all %1 findings").arg(result.findings.size());
            QWidget *viewAll = linkButton(m_viewAllText, [this, result] { showFindings(result); });
            viewAll->setObjectName(QStringLiteral("viewAllFindings"));
            items << aligned(viewAll, Qt::AlignLeft);
        }
    }
    return card(column(Gap::md, items));
}

void ForensicsScreen::showFindings(const ForensicAnalysisResult &result)
{
    const bool threat = result.hasThreat();
    Column list(Gap::md, {}, false);
    if (result.findings.isEmpty())
        list.add(centredText(QStringLiteral("No threats detected"), TextRole::bodyLarge, Ink::muted));
    for (const ForensicFinding &finding : result.findings)
        list.add(findingCard(finding));
    list.addStretch();
    QWidget *sheet = padded(
        column(Gap::md,
               {headingLine(threat ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                            forensicAnalysisTypeName(result.type) + QStringLiteral(" Results"),
                            TextRole::heading, threat ? Ink::danger : Ink::accent),
                fill(list.widget())}),
        {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    startDetached(
        [](QPointer<ForensicsScreen> self, QWidget *content) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, content, 0.7, QStringLiteral("forensic_findings"));
            else
                delete content;
        }(QPointer<ForensicsScreen>(this), sheet),
        "ForensicsScreen.showFindings");
}

void ForensicsScreen::renderHistory(Column &column)
{
    column.clear();
    const QList<ForensicAnalysisResult> history = m_provider.analysisHistory();
    if (history.isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("history"), QStringLiteral("No analysis history"),
                         QStringLiteral("Run a forensic analysis to see results here"));
        column.add(empty);
        return;
    }
    for (const ForensicAnalysisResult &result : history) {
        const bool threat = result.hasThreat();
        column.add(
            card(row(Gap::md,
                     {iconTile(threat ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                               threat ? AppColors::errorInk() : AppColors::accentInk()),
                      fill(kav::app::column(Gap::xxs,
                                            {text(forensicAnalysisTypeName(result.type), TextRole::title),
                                             text(QStringLiteral("%1 findings - %2")
                                                      .arg(result.findings.size())
                                                      .arg(formatShortDate(result.startedAt.date())),
                                                  TextRole::small, Ink::muted)})),
                      icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::muted)}),
                 Gap::lg, [this, result] { showFindings(result); }));
    }
    column.addStretch();
}

void ForensicsScreen::renderIocs(Column &column)
{
    column.clear();
    const IOCStats &stats = m_provider.iocStats();
    column.add(card(kav::app::column(
        Gap::md, {headingLine(QStringLiteral("database"), QStringLiteral("IOC Database")),
                  statRow({{QStringLiteral("Total IOCs"), QString::number(stats.totalIOCs)},
                           {QStringLiteral("Retrieved"), formatShortDate(stats.lastUpdated.date())}})})));

    column.add(text(QStringLiteral("IOC Breakdown"), TextRole::heading));
    const struct {
        const char *label;
        int count;
        const char *icon;
        QColor color;
    } rows[] = {
        {"Domains", stats.domains, "global", AppColors::accentInk()},
        {"IP Addresses", stats.ips, "server", argb(Palette::teal)},
        {"File Hashes", stats.hashes, "hashtag", argb(Palette::lilac)},
        {"Path Patterns", stats.pathPatterns, "folder", AppColors::amberInk()},
        {"Process Patterns", stats.processPatterns, "cpu", AppColors::secondaryInk()},
    };
    for (const auto &entry : rows)
        column.add(
            card(row(Gap::md, {iconTile(QString::fromLatin1(entry.icon), entry.color, IconSize::medium),
                               fill(text(QString::fromLatin1(entry.label), TextRole::title)),
                               text(QString::number(entry.count), TextRole::heading, Ink::fixed(entry.color),
                                    Wrap::oneLine)})));

    const std::pair<const char *, const char *> sources[] = {
        {"Citizen Lab", "University of Toronto"},
        {"Amnesty Tech MVT", "Mobile Verification Toolkit"},
        {"Kavandor Lab", "Proprietary research"},
        {"Community Reports", "Verified submissions"}};
    QList<Item> items{text(QStringLiteral("Intelligence Sources"), TextRole::title)};
    for (const auto &[name, line] : sources)
        items << row(
            Gap::sm,
            {aligned(icon(QStringLiteral("check_circle"), IconSize::small, Ink::accent), Qt::AlignTop),
             fill(
                 kav::app::column(Gap::none, {text(QString::fromUtf8(name), TextRole::strong),
                                              text(QString::fromUtf8(line), TextRole::label, Ink::faint)}))});
    column.add(card(kav::app::column(Gap::md, items)));
    column.addStretch();
}

void ForensicsScreen::showInfo()
{
    SheetPanelArgs args;
    args.title = QStringLiteral("Forensic Analysis");
    args.body = text(
        QStringLiteral(
            "This module uses advanced forensic techniques to detect sophisticated spyware like NSO "
            "Group's Pegasus, Cytrox's Predator, and various stalkerware applications.\n\nOur IOC database "
            "is sourced from Citizen Lab, Amnesty International's Mobile Verification Toolkit (MVT), and "
            "our own security research."),
        TextRole::body, Ink::muted);
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<ForensicsScreen> self, QWidget *panel) -> QCoro::Task<> {
            co_await showAppDialog(self, panel, QStringLiteral("forensics_info"));
        }(QPointer<ForensicsScreen>(this), new SheetPanel(std::move(args))),
        "ForensicsScreen.showInfo");
}

} // namespace kav::app
