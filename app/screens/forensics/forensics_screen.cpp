#include "screens/forensics/forensics_screen.h"

#include "core/async.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/forensics_provider.h"
#include "widgets/page_scroll.h"
#include "widgets/security/security_parts.h"
#include "widgets/text_link_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app {

namespace {

QWidget *scrollingColumn(QVBoxLayout *&column)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return makePageScroll(content, QMargins(16, 12, 16, 96));
}

QProgressBar *thinBar(double value, int height, const QColor &track, const QColor &fill)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(int(value * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:%3px}"
                                      "QProgressBar::chunk{background:%2;border-radius:%3px}")
                           .arg(track.name(QColor::HexArgb), fill.name(QColor::HexArgb))
                           .arg(height / 2));
    return bar;
}

QWidget *severityDot(const QColor &color)
{
    auto *dot = new QLabel;
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px").arg(color.name()));
    return dot;
}

QWidget *findingRow(const ForensicFinding &finding)
{
    const QColor color = QColor::fromRgba(findingSeverityColor(finding.severity));
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(severityDot(color), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    auto *title = new BrandTextLabel(finding.title, BrandText::body(14, surfaceInk(), 600));
    title->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(new BrandTextLabel(finding.type, BrandText::body(12, mutedInk())));
    line->addLayout(texts, 1);
    line->addWidget(new GlassBadge(findingSeverityLabel(finding.severity), color, 11));
    return row;
}

} // namespace

ForensicsScreen::ForensicsScreen(ForensicsProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("ForensicsScreen"));
    QList<GlassTab> tabs{{QStringLiteral("Analyze"), QStringLiteral("magnifer"), scrollingColumn(m_analyze)},
                         {QStringLiteral("History"), QStringLiteral("history"), scrollingColumn(m_history)},
                         {QStringLiteral("IOCs"), QStringLiteral("chart"), scrollingColumn(m_iocs)}};
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search analysis...");
    QToolButton *info =
        iconAction(QStringLiteral("info_circle"), 22, QStringLiteral("About forensic analysis"));
    connect(info, &QToolButton::clicked, this, &ForensicsScreen::showInfo);
    options.actions = {info};
    m_page = new GlassTabPage(QStringLiteral("Forensic Analysis"), std::move(tabs), true, std::move(options),
                              this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    // Rebuilt after the current event: the control that caused a change may be the one replaced.
    connect(&m_provider, &ForensicsProvider::changed, this, [this] {
        if (!m_refreshPending) {
            m_refreshPending = true;
            QTimer::singleShot(0, this, [this] {
                m_refreshPending = false;
                refresh();
            });
        }
    });
    refresh();
    QPointer<ForensicsProvider> holder(&m_provider);
    QTimer::singleShot(0, this, [holder] {
        if (holder)
            startDetached(holder->init(), "ForensicsProvider.init");
    });
}

void ForensicsScreen::refresh()
{
    buildAnalyzeTab();
    buildHistoryTab();
    buildIocTab();
}

void ForensicsScreen::buildAnalyzeTab()
{
    clearLayout(m_analyze);
    m_viewAllText.clear();
    const bool analyzing = m_provider.isAnalyzing();
    if (analyzing) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setSpacing(8);
        auto *top = new QHBoxLayout;
        auto *spinner = thinBar(0, 4, AppColors::withOpacity(surfaceInk(), 0.08), AppColors::accentInk());
        spinner->setRange(0, 0);
        spinner->setFixedWidth(24);
        top->addWidget(spinner);
        top->addWidget(new BrandTextLabel(QStringLiteral("Analyzing..."), BrandText::title()), 1);
        column->addLayout(top);
        column->addWidget(new BrandTextLabel(m_provider.statusMessage(), BrandText::body(13, mutedInk())));
        column->addWidget(thinBar(m_provider.progress(), 6, AppColors::withOpacity(surfaceInk(), 0.08),
                                  AppColors::accentInk()));
        m_analyze->addWidget(new GlassCard(box));
    } else if (m_provider.currentAnalysis()) {
        m_analyze->addWidget(resultCard(*m_provider.currentAnalysis()));
    }

    m_analyze->addWidget(new BrandTextLabel(QStringLiteral("Choose Analysis Type"), BrandText::heading(18)));
    auto *control = new QWidget;
    auto *row = new QHBoxLayout(control);
    row->setSpacing(14);
    row->addWidget(new GlassSvgIconBox(QStringLiteral("shield_check"), AppColors::accentInk(), 48, 24));
    auto *texts = new QVBoxLayout;
    texts->addWidget(new BrandTextLabel(QStringLiteral("Full Forensic Scan"), BrandText::title()));
    auto *line = new BrandTextLabel(QStringLiteral("Comprehensive analysis for all known spyware"),
                                    BrandText::body(13, mutedInk()));
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(QStringLiteral("alt_arrow_right"), 20,
                             AppColors::withOpacity(mutedInk(), analyzing ? 0.5 : 1.0)));
    GlassCard::Params params;
    if (!analyzing) {
        QPointer<ForensicsProvider> holder(&m_provider);
        params.onTap = [holder] {
            if (holder && !holder->isAnalyzing())
                startDetached(
                    [](QPointer<ForensicsProvider> p) -> QCoro::Task<> {
                        if (p)
                            co_await p->runFullAnalysis();
                    }(holder),
                    "ForensicsProvider.runFullAnalysis");
        };
    }
    auto *card = new GlassCard(control, params);
    card->setObjectName(QStringLiteral("fullScanControl"));
    card->setAccessibleName(QStringLiteral("Full Forensic Scan"));
    m_analyze->addWidget(card);

    auto *about = new QWidget;
    auto *aboutColumn = new QVBoxLayout(about);
    auto *aboutTop = new QHBoxLayout;
    aboutTop->addWidget(iconLabel(QStringLiteral("info_circle"), 20, AppColors::accentInk()));
    aboutTop->addWidget(new BrandTextLabel(QStringLiteral("About Forensic Analysis"), BrandText::title()), 1);
    aboutColumn->addLayout(aboutTop);
    auto *aboutText = new BrandTextLabel(
        QStringLiteral(
            "Our forensic engine uses indicators of compromise (IOCs) from Citizen Lab, Amnesty Tech MVT, "
            "and other security researchers to detect sophisticated spyware like Pegasus, Predator, and "
            "stalkerware."),
        BrandText::body(13, mutedInk()));
    aboutText->setWordWrap(true);
    aboutColumn->addWidget(aboutText);
    m_analyze->addWidget(new GlassCard(about));
    m_analyze->addStretch();
}

QWidget *ForensicsScreen::resultCard(const ForensicAnalysisResult &result)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    const QString typeName = forensicAnalysisTypeName(result.type);
    QPointer<ForensicsProvider> holder(&m_provider);
    QToolButton *close = iconAction(QStringLiteral("close_circle"), 22, QStringLiteral("Dismiss result"));
    connect(close, &QToolButton::clicked, this, [holder] {
        if (holder)
            holder->clearCurrentAnalysis();
    });
    if (result.error) {
        const QColor pink = AppColors::secondaryInk();
        top->addWidget(
            new GlassSvgIconBox(QStringLiteral("danger_circle"), QColor::fromRgba(Palette::pink), 48, 24));
        auto *texts = new QVBoxLayout;
        texts->addWidget(new BrandTextLabel(typeName + QStringLiteral(" Failed"), BrandText::title({pink})));
        auto *error = new BrandTextLabel(*result.error, BrandText::body(12, mutedInk()));
        error->setWordWrap(true);
        texts->addWidget(error);
        top->addLayout(texts, 1);
        top->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(top);
        return new GlassCard(box);
    }
    const bool threat = result.hasThreat();
    const QColor color = threat ? AppColors::errorInk() : AppColors::accentInk();
    top->addWidget(new GlassSvgIconBox(
        threat ? QStringLiteral("danger_triangle") : QStringLiteral("shield_check"), color, 48, 24));
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        new BrandTextLabel(threat ? QStringLiteral("Threats Detected!") : QStringLiteral("No Threats Found"),
                           BrandText::title({color})));
    texts->addWidget(
        new BrandTextLabel(QStringLiteral("%1 finding(s) from %2").arg(result.findings.size()).arg(typeName),
                           BrandText::body(13, mutedInk())));
    top->addLayout(texts, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    if (!result.findings.isEmpty()) {
        column->addWidget(new GlassDivider);
        for (qsizetype i = 0; i < std::min<qsizetype>(3, result.findings.size()); ++i)
            column->addWidget(findingRow(result.findings.at(i)));
        if (result.findings.size() > 3) {
            m_viewAllText = QStringLiteral("View all %1 findings").arg(result.findings.size());
            auto *viewAll = new TextLinkButton(
                m_viewAllText, [] { return BrandText::body(14, AppColors::accentInk(), 600); });
            viewAll->setObjectName(QStringLiteral("viewAllFindings"));
            viewAll->setFocusPolicy(Qt::StrongFocus);
            connect(viewAll, &QAbstractButton::clicked, this, [this, result] { showFindings(result); });
            column->addWidget(viewAll, 0, Qt::AlignLeft);
        }
    }
    return new GlassCard(box);
}

void ForensicsScreen::showFindings(const ForensicAnalysisResult &result)
{
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    const bool threat = result.hasThreat();
    header->addWidget(iconLabel(threat ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                                24, threat ? AppColors::errorInk() : AppColors::accentInk()));
    header->addWidget(new BrandTextLabel(forensicAnalysisTypeName(result.type) + QStringLiteral(" Results"),
                                         BrandText::heading(18)),
                      1);
    column->addLayout(header);
    auto *list = new QWidget;
    auto *items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(10);
    if (result.findings.isEmpty()) {
        auto *none =
            new BrandTextLabel(QStringLiteral("No threats detected"), BrandText::body(15, mutedInk()));
        none->setAlignment(Qt::AlignCenter);
        items->addWidget(none);
    }
    for (const ForensicFinding &finding : result.findings) {
        const QColor color = QColor::fromRgba(findingSeverityColor(finding.severity));
        auto *box = new QWidget;
        auto *card = new QVBoxLayout(box);
        card->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->addWidget(new GlassBadge(findingSeverityLabel(finding.severity), color, 11));
        top->addWidget(new BrandTextLabel(finding.type, BrandText::body(12, mutedInk())), 1);
        card->addLayout(top);
        auto *title = new BrandTextLabel(finding.title, BrandText::title());
        title->setWordWrap(true);
        card->addWidget(title);
        auto *description = new BrandTextLabel(finding.description, BrandText::body(13, mutedInk()));
        description->setWordWrap(true);
        card->addWidget(description);
        if (!finding.indicators.isEmpty()) {
            auto *chips = new BrandTextLabel(finding.indicators.join(QStringLiteral("   ")),
                                             BrandText::mono(11, surfaceInk()));
            chips->setWordWrap(true);
            chips->setTextInteractionFlags(Qt::TextSelectableByMouse);
            card->addWidget(chips);
        }
        items->addWidget(new GlassCard(box));
    }
    items->addStretch();
    column->addWidget(makePageScroll(list), 1);
    startDetached(
        [](QPointer<ForensicsScreen> self, QWidget *content) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, content, 0.7, QStringLiteral("forensic_findings"));
            else
                delete content;
        }(QPointer<ForensicsScreen>(this), sheet),
        "ForensicsScreen.showFindings");
}

void ForensicsScreen::buildHistoryTab()
{
    clearLayout(m_history);
    const QList<ForensicAnalysisResult> history = m_provider.analysisHistory();
    if (history.isEmpty()) {
        m_history->addWidget(emptyState(QStringLiteral("history"), QStringLiteral("No analysis history"),
                                        QStringLiteral("Run a forensic analysis to see results here"),
                                        mutedInk()));
        return;
    }
    for (const ForensicAnalysisResult &result : history) {
        const bool threat = result.hasThreat();
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setSpacing(12);
        line->addWidget(
            new GlassSvgIconBox(threat ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                                threat ? AppColors::errorInk() : AppColors::accentInk(), 48, 24));
        auto *texts = new QVBoxLayout;
        texts->addWidget(new BrandTextLabel(forensicAnalysisTypeName(result.type), BrandText::title()));
        texts->addWidget(new BrandTextLabel(
            QStringLiteral("%1 findings - %2").arg(result.findings.size()).arg(shortDate(result.startedAt)),
            BrandText::body(13, mutedInk())));
        line->addLayout(texts, 1);
        line->addWidget(iconLabel(QStringLiteral("alt_arrow_right"), 20, mutedInk()));
        GlassCard::Params params;
        params.onTap = [this, result] { showFindings(result); };
        m_history->addWidget(new GlassCard(row, params));
    }
    m_history->addStretch();
}

void ForensicsScreen::buildIocTab()
{
    clearLayout(m_iocs);
    const IOCStats &stats = m_provider.iocStats();
    auto figure = [](const QString &value, const QString &label) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new BrandTextLabel(value, BrandText::heading(24, AppColors::accentInk())));
        column->addWidget(new BrandTextLabel(label, BrandText::body(12, mutedInk())));
        return box;
    };
    auto *database = new QWidget;
    auto *dbColumn = new QVBoxLayout(database);
    auto *dbTop = new QHBoxLayout;
    dbTop->addWidget(iconLabel(QStringLiteral("database"), 22, AppColors::accentInk()));
    dbTop->addWidget(new BrandTextLabel(QStringLiteral("IOC Database"), BrandText::title()), 1);
    dbColumn->addLayout(dbTop);
    auto *figures = new QHBoxLayout;
    figures->addWidget(figure(QString::number(stats.totalIOCs), QStringLiteral("Total IOCs")), 1);
    figures->addWidget(figure(shortDate(stats.lastUpdated), QStringLiteral("Retrieved")), 1);
    dbColumn->addLayout(figures);
    m_iocs->addWidget(new GlassCard(database));

    m_iocs->addWidget(new BrandTextLabel(QStringLiteral("IOC Breakdown"), BrandText::heading(18)));
    const struct {
        const char *label;
        int count;
        const char *icon;
        QColor color;
    } rows[] = {
        {"Domains", stats.domains, "global", AppColors::accentInk()},
        {"IP Addresses", stats.ips, "server", QColor::fromRgba(Palette::teal)},
        {"File Hashes", stats.hashes, "hashtag", QColor::fromRgba(Palette::lilac)},
        {"Path Patterns", stats.pathPatterns, "folder", AppColors::amberInk()},
        {"Process Patterns", stats.processPatterns, "cpu", AppColors::secondaryInk()},
    };
    for (const auto &row : rows) {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setSpacing(12);
        line->addWidget(new GlassSvgIconBox(QString::fromLatin1(row.icon), row.color, 40, 20));
        line->addWidget(new BrandTextLabel(QString::fromLatin1(row.label), BrandText::title()), 1);
        line->addWidget(new BrandTextLabel(QString::number(row.count), BrandText::heading(18, row.color)));
        m_iocs->addWidget(new GlassCard(box));
    }

    auto *sources = new QWidget;
    auto *srcColumn = new QVBoxLayout(sources);
    srcColumn->setSpacing(10);
    srcColumn->addWidget(new BrandTextLabel(QStringLiteral("Intelligence Sources"), BrandText::title()));
    const std::pair<const char *, const char *> list[] = {{"Citizen Lab", "University of Toronto"},
                                                          {"Amnesty Tech MVT", "Mobile Verification Toolkit"},
                                                          {"Kavandor Lab", "Proprietary research"},
                                                          {"Community Reports", "Verified submissions"}};
    for (const auto &[name, line] : list) {
        auto *row = new QHBoxLayout;
        row->addWidget(iconLabel(QStringLiteral("check_circle"), 16, AppColors::accentInk()), 0,
                       Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new BrandTextLabel(QString::fromUtf8(name), BrandText::body(14, surfaceInk(), 600)));
        texts->addWidget(new BrandTextLabel(QString::fromUtf8(line),
                                            BrandText::body(12, AppColors::withOpacity(mutedInk(), 0.7))));
        row->addLayout(texts, 1);
        srcColumn->addLayout(row);
    }
    m_iocs->addWidget(new GlassCard(sources));
    m_iocs->addStretch();
}

void ForensicsScreen::showInfo()
{
    auto *body = new BrandTextLabel(
        QStringLiteral(
            "This module uses advanced forensic techniques to detect sophisticated spyware like NSO "
            "Group's Pegasus, Cytrox's Predator, and various stalkerware applications.\n\nOur IOC database "
            "is sourced from Citizen Lab, Amnesty International's Mobile Verification Toolkit (MVT), and "
            "our own security research."),
        BrandText::body(14, mutedInk()));
    body->setWordWrap(true);
    SheetPanelArgs args;
    args.title = QStringLiteral("Forensic Analysis");
    args.body = body;
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<ForensicsScreen> self, QWidget *panel) -> QCoro::Task<> {
            co_await showAppDialog(self, panel, QStringLiteral("forensics_info"));
        }(QPointer<ForensicsScreen>(this), new SheetPanel(std::move(args))),
        "ForensicsScreen.showInfo");
}

} // namespace kav::app
