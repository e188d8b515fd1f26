#include "screens/enterprise/compliance_reporting_screen.h"

#include "presentation/kit/drop_down.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "providers/compliance_provider.h"
#include "screens/enterprise/console_parts.h"
#include "utils/relative_time.h"

#include <cmath>
#include <memory>

namespace kav::app {

namespace {

QString frameworkIcon(const QString &framework)
{
    const QString key = framework.toUpper();
    if (key == u"SOC2")
        return QStringLiteral("verified_check");
    if (key == u"GDPR")
        return QStringLiteral("shield_check");
    if (key == u"HIPAA")
        return QStringLiteral("heart_pulse");
    if (key == u"PCI_DSS" || key == u"PCI-DSS")
        return QStringLiteral("card");
    if (key == u"ISO27001")
        return QStringLiteral("shield");
    return QStringLiteral("clipboard_text");
}

QColor frameworkColour(const QString &framework)
{
    const QString key = framework.toUpper();
    if (key == u"SOC2")
        return AppColors::accentInk();
    if (key == u"GDPR")
        return argb(Palette::periwinkle);
    if (key == u"HIPAA")
        return AppColors::secondaryInk();
    if (key == u"PCI_DSS" || key == u"PCI-DSS")
        return AppColors::amberInk();
    if (key == u"ISO27001")
        return argb(Palette::lilac);
    if (key == u"CIS")
        return argb(Palette::teal);
    return argb(Palette::lime);
}

QColor statusColour(const std::optional<QString> &status)
{
    if (status == u"compliant")
        return AppColors::accentInk();
    if (status == u"non_compliant")
        return argb(Palette::coralRed);
    if (status == u"partial")
        return argb(Palette::pink);
    return mutedInk();
}

QString countText(const std::optional<int> &count)
{
    return count ? QString::number(*count) : QStringLiteral("—");
}

} // namespace

ComplianceReportingScreen::ComplianceReportingScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("ComplianceReportingScreen"), parent),
      m_provider(new ComplianceProvider(this))
{
    GlassTabPage::Options options;
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshCompliance"));
    options.actions = {refreshButton};
    setUpTabs(QStringLiteral("Compliance Reporting"),
              {{QStringLiteral("Frameworks"), QStringLiteral("shield")},
               {QStringLiteral("Reports"), QStringLiteral("file")},
               {QStringLiteral("Controls"), QStringLiteral("settings")}},
              false, std::move(options));
    watch(*m_provider);
    connect(
        m_provider, &ComplianceProvider::notice, this,
        [this](const QString &text, enterprise::NoticeTone tone) { console::showNotice(this, text, tone); });
    refresh();
    startProvider(*m_provider, &ComplianceProvider::load, "ComplianceProvider.load");
}

void ComplianceReportingScreen::reload()
{
    if (m_provider->isLoading())
        return;
    act(
        *m_provider, [](ComplianceProvider &p) { return p.load(); }, "ComplianceProvider.load");
}

void ComplianceReportingScreen::generate(const QString &framework)
{
    if (m_provider->isGenerating())
        return;
    act(
        *m_provider, [framework](ComplianceProvider &p) { return p.generateReport(framework); },
        "ComplianceProvider.generateReport");
}

void ComplianceReportingScreen::render()
{
    renderFrameworks(tab(0));
    renderReports(tab(1));
    renderControls(tab(2));
}

bool ComplianceReportingScreen::renderState(Column &column)
{
    return console::addLoadState(column, *m_provider, QStringLiteral("Failed to Load Data"),
                                 [this] { reload(); });
}

void ComplianceReportingScreen::renderFrameworks(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    column.add(sectionHeader(QStringLiteral("Supported Frameworks")));
    const bool generating = m_provider->isGenerating();
    for (const ComplianceFramework &framework : m_provider->frameworks()) {
        const bool reportable = compliance::isReportable(framework.id);
        QList<Item> items{row(
            Gap::md, {iconTile(frameworkIcon(framework.id), frameworkColour(framework.id), IconSize::medium),
                      fill(console::titleBlock(framework.name, framework.description, 2)),
                      aligned(reportable ? badge(QStringLiteral("Assessable"), argb(Palette::lime))
                                         : badge(QStringLiteral("Reference only"), mutedInk()),
                              Qt::AlignTop)})};
        if (reportable) {
            const QString id = framework.id.toLower();
            TintButton *button = tintButton(QStringLiteral("Generate Report"), QStringLiteral("file"),
                                            Ink::accent, false, [this, id] { generate(id); });
            button->setEnabled(!generating);
            button->setAccessibleName(QStringLiteral("Generate Report ") + framework.name);
            items << Item(button, 1);
        }
        column.add(card(kav::app::column(Gap::md, items)));
    }
    column.addStretch();
}

void ComplianceReportingScreen::renderReports(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    const bool generating = m_provider->isGenerating();
    QWidget *trailing = generating ? static_cast<QWidget *>(new Spinner(iconPx(IconSize::medium), 2))
                                   : icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::muted);
    std::function<void()> open;
    if (!generating)
        open = [this] { showGenerateDialog(); };
    GlassCard *control =
        card(row(Gap::md, {iconTile(QStringLiteral("chart_square"), argb(Palette::lime), IconSize::medium),
                           fill(console::titleBlock(generating ? QStringLiteral("Generating…")
                                                               : QStringLiteral("Generate New Report"),
                                                    QStringLiteral("Assess GDPR, SOC 2 or CIS controls"))),
                           trailing}),
             Gap::lg, std::move(open));
    control->setObjectName(QStringLiteral("generateReportCard"));
    control->setAccessibleName(QStringLiteral("Generate New Report"));
    column.add(control);
    column.add(sectionHeader(QStringLiteral("Recent Reports")));
    if (m_provider->reports().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("inbox"), QStringLiteral("No Reports"),
                                      QStringLiteral("Generate your first compliance report")));
        return;
    }
    for (const ComplianceReport &report : m_provider->reports()) {
        const QColor status = statusColour(report.overallStatus);
        QList<Item> trailingItems{badge(compliance::statusLabel(report.overallStatus), status)};
        if (report.overallScore)
            trailingItems << text(QStringLiteral("%1%").arg(std::floor(*report.overallScore + 0.5)),
                                  TextRole::title, Ink::fixed(status), Wrap::oneLine);
        const QString date = report.generatedAt ? formatShortDate(report.generatedAt->date())
                                                : QStringLiteral("Not available");
        GlassCard *tile = card(
            row(Gap::md,
                {iconTile(QStringLiteral("file"), frameworkColour(report.framework), IconSize::medium),
                 fill(kav::app::column(
                     Gap::xxs, {text(report.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                text(report.framework.toUpper(), TextRole::label, Ink::muted, Wrap::oneLine),
                                row(Gap::xs, {icon(QStringLiteral("calendar"), IconSize::small, Ink::muted),
                                              fill(text(date, TextRole::caption, Ink::muted))})})),
                 kav::app::column(Gap::xs, trailingItems)}),
            Gap::lg, [this, report] { showReport(report); });
        tile->setAccessibleName(report.name);
        column.add(tile);
    }
    column.addStretch();
}

void ComplianceReportingScreen::renderControls(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    column.add(card(row(
        Gap::sm, {aligned(icon(QStringLiteral("info_circle"), IconSize::small, Ink::accent), Qt::AlignTop),
                  fill(text(QStringLiteral("Control catalog. Controls are assessed when a report is "
                                           "generated; status here is \"Not assessed\"."),
                            TextRole::small, Ink::muted))})));
    QList<Item> chips;
    const std::optional<QString> selected = m_provider->selectedFramework();
    QList<std::optional<QString>> values{std::nullopt};
    for (const QString &id : compliance::reportableFrameworks())
        values << id;
    for (const std::optional<QString> &value : values) {
        const QString label = value ? value->toUpper() : QStringLiteral("All");
        TintButton *chip = tintButton(label, {}, Ink::accent, false, [this, value] {
            act(
                *m_provider, [value](ComplianceProvider &p) { return p.selectFramework(value); },
                "ComplianceProvider.selectFramework");
        });
        chip->setCheckable(true);
        chip->setChecked(value == selected);
        chip->setObjectName(QStringLiteral("frameworkChip_") + (value ? *value : QStringLiteral("all")));
        chips << chip;
    }
    chips << stretch();
    column.add(row(Gap::xs, chips));
    if (m_provider->isLoadingControls()) {
        column.add(console::loadingView());
        return;
    }
    const QList<ComplianceControl> &controls = m_provider->controls();
    column.add(
        statRow({{QStringLiteral("Controls"), QString::number(controls.size())},
                 {QStringLiteral("Frameworks"), QString::number(compliance::distinctFrameworks(controls))},
                 {QStringLiteral("Not assessed"), QString::number(controls.size()), Ink::muted}}));
    for (const auto &[category, members] : compliance::groupByCategory(controls)) {
        column.add(sectionHeader(category));
        for (const ComplianceControl &control : members) {
            GlassCard *tile = card(
                row(Gap::md,
                    {icon(QStringLiteral("question_circle"), IconSize::medium, Ink::muted),
                     fill(kav::app::column(
                         Gap::xxs, {row(Gap::xs, {badge(control.controlId, argb(Palette::lime)),
                                                  fill(text(control.controlName, TextRole::strong,
                                                            Ink::normal, Wrap::oneLine))}),
                                    text(control.description, TextRole::label, Ink::muted, Wrap::oneLine)})),
                     kav::app::column(Gap::xs,
                                      {badge(control.framework.toUpper(), frameworkColour(control.framework)),
                                       badge(QStringLiteral("Not assessed"), mutedInk())})}),
                Gap::lg, [this, control] { showControl(control); });
            tile->setAccessibleName(control.controlId + u' ' + control.controlName);
            column.add(tile);
        }
    }
    column.addStretch();
}

void ComplianceReportingScreen::showReport(const ComplianceReport &report)
{
    const QColor status = statusColour(report.overallStatus);
    QList<QWidget *> items{row(Gap::md, {iconTile(QStringLiteral("file"), frameworkColour(report.framework)),
                                         fill(text(report.name, TextRole::heading)),
                                         badge(compliance::statusLabel(report.overallStatus), status)})};
    if (!report.description.isEmpty())
        items << text(report.description, TextRole::body, Ink::muted);
    items << console::labelledValues(
        {{QStringLiteral("Framework"), report.framework.toUpper()},
         {QStringLiteral("Overall score"), report.overallScore
                                               ? QString::number(*report.overallScore, 'f', 1) + u'%'
                                               : QStringLiteral("Not available")},
         {QStringLiteral("Total controls"), countText(report.totalControls)},
         {QStringLiteral("Passed"), countText(report.passedControls)},
         {QStringLiteral("Failed"), countText(report.failedControls)},
         {QStringLiteral("Partial"), countText(report.partialControls)},
         {QStringLiteral("Findings"), countText(report.findingsCount)},
         {QStringLiteral("Generated"), report.generatedAt ? formatShortDate(report.generatedAt->date())
                                                          : QStringLiteral("Not available")}});
    console::openSheet(this, items, 0.6, QStringLiteral("compliance_report"));
}

void ComplianceReportingScreen::showControl(const ComplianceControl &control)
{
    QList<std::pair<QString, QColor>> badges{
        {control.controlId, argb(Palette::lime)},
        {control.framework.toUpper(), frameworkColour(control.framework)}};
    if (!control.category.isEmpty())
        badges << std::pair{control.category, mutedInk()};
    QList<QWidget *> items{row(Gap::md, {fill(text(control.controlName, TextRole::heading)),
                                         badge(QStringLiteral("Not assessed"), mutedInk())}),
                           console::badgeFlow(badges), text(control.description, TextRole::body, Ink::muted)};
    if (!control.requirements.isEmpty()) {
        items << text(QStringLiteral("Requirements"), TextRole::title);
        for (const QString &requirement : control.requirements)
            items << console::checkedLine(requirement);
    }
    console::openSheet(this, items, 0.6, QStringLiteral("compliance_control"));
}

void ComplianceReportingScreen::showGenerateDialog()
{
    auto chosen = std::make_shared<QString>(compliance::reportableFrameworks().first());
    auto *choice = new DropDown;
    choice->setAccessibleName(QStringLiteral("Framework"));
    for (const QString &id : compliance::reportableFrameworks())
        choice->addItem(id.toUpper(), id);
    connect(choice, &QComboBox::currentIndexChanged, choice,
            [choice, chosen](int) { *chosen = choice->currentData().toString(); });
    SheetPanelArgs args;
    args.title = QStringLiteral("Generate Report");
    args.body = kav::app::column(
        Gap::md, {text(QStringLiteral("The backend assesses controls for GDPR, SOC 2 and CIS."),
                       TextRole::body, Ink::muted),
                  text(QStringLiteral("Framework"), TextRole::caption, Ink::muted), choice});
    args.primaryLabel = QStringLiteral("Generate");
    args.secondaryLabel = QStringLiteral("Cancel");
    QPointer<ComplianceReportingScreen> self(this);
    args.onPrimary = [self, chosen] {
        if (self)
            self->generate(*chosen);
    };
    console::openDialog(this, new SheetPanel(std::move(args)), QStringLiteral("generate_report"));
}

} // namespace kav::app
