#include "screens/enterprise/enterprise_overview_screen.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/enterprise_overview_provider.h"
#include "screens/enterprise/console_parts.h"
#include "widgets/dashboard/pull_to_refresh.h"

#include <QScrollArea>

namespace kav::app {

namespace {

struct Metric {
    const char *label;
    QString value;
    Ink ink;
    const char *icon;
};

QWidget *metricRow(const QList<Metric> &metrics)
{
    QList<Item> cards;
    for (const Metric &metric : metrics) {
        GlassCard *tile = card(column(
            Gap::xs,
            {aligned(icon(QString::fromLatin1(metric.icon), IconSize::medium, metric.ink), Qt::AlignHCenter),
             aligned(text(metric.value, TextRole::heading, metric.ink, Wrap::oneLine), Qt::AlignHCenter),
             centredText(QString::fromLatin1(metric.label), TextRole::caption, Ink::muted)}));
        tile->setAccessibleName(QString::fromLatin1(metric.label) + QStringLiteral(": ") + metric.value);
        cards << fill(tile);
    }
    return row(Gap::md, cards);
}

QWidget *detailLine(const QString &label, const QString &value)
{
    return row(Gap::md, {fill(text(label, TextRole::small, Ink::muted, Wrap::oneLine)),
                         text(value, TextRole::strong, Ink::normal, Wrap::oneLine)});
}

} // namespace

EnterpriseOverviewScreen::EnterpriseOverviewScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("EnterpriseOverviewScreen"), parent),
      m_provider(new EnterpriseOverviewProvider(this))
{
    GlassPage::Params params;
    params.actions = {iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
        if (!m_provider->isLoading())
            load();
    })};
    setUpPage(QStringLiteral("Enterprise Overview"), params);
    if (auto *scroll = qobject_cast<QScrollArea *>(body().widget()))
        m_pull = new PullToRefresh(
            scroll, this, [this] { return m_provider->load(); }, px(Gap::lg), this);
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &EnterpriseOverviewProvider::load, "EnterpriseOverviewProvider.load");
}

void EnterpriseOverviewScreen::load()
{
    act(
        *m_provider, [](EnterpriseOverviewProvider &p) { return p.load(); },
        "EnterpriseOverviewProvider.load");
}

void EnterpriseOverviewScreen::render()
{
    Column &column = body();
    column.clear();
    const EnterpriseOverviewProvider &p = *m_provider;
    // Pulling reloads the counters while they show; the spinner and the error view have their own.
    if (m_pull)
        m_pull->setEnabled(!p.isLoading() && !p.error());
    if (console::addLoadState(column, p, QStringLiteral("Error Loading Data"), [this] { load(); }))
        return;
    const EnterpriseStats &s = p.stats();
    const Ink pink = Ink::fixed(argb(Palette::pink));
    const auto count = [](const std::optional<qint64> &value) { return formatEnterpriseCount(value); };

    column.add(sectionHeader(QStringLiteral("Zero Trust")));
    column.add(
        metricRow({{"Policies", count(p.policyCount()), Ink::accent, "clipboard_text"},
                   {"Enabled", count(p.enabledPolicyCount()), Ink::accent, "check_circle"},
                   {"Avg Posture", formatEnterpriseScore(s.averagePostureScore), pink, "shield_check"}}));
    column.add(card(kav::app::column(
        Gap::sm, {detailLine(QStringLiteral("High-trust devices"), count(s.highTrustDevices)),
                  detailLine(QStringLiteral("Low-trust devices"), count(s.lowTrustDevices)),
                  detailLine(QStringLiteral("Access decisions today"), count(s.accessDecisionsToday)),
                  detailLine(QStringLiteral("Blocked access today"), count(s.blockedAccessToday))})));

    column.add(sectionHeader(QStringLiteral("Device Management (MDM)")));
    column.add(metricRow({{"Integrations", count(s.mdmIntegrations), Ink::accent, "settings"},
                          {"Devices", count(s.mdmDevices), pink, "devices"},
                          {"Compliant", count(s.mdmCompliantDevices), Ink::accent, "check_circle"}}));

    column.add(sectionHeader(QStringLiteral("SIEM")));
    column.add(
        metricRow({{"Integrations", count(s.siemIntegrations), Ink::accent, "server"},
                   {"Events Sent Today", count(s.eventsSentToday), Ink::accent, "upload_minimalistic"}}));

    column.add(sectionHeader(QStringLiteral("Compliance")));
    column.add(metricRow(
        {{"Reports", count(s.complianceReports), Ink::accent, "document"},
         {"Open Findings", count(s.openFindings), pink, "danger_triangle"},
         {"Critical", count(s.criticalFindings), Ink::fixed(argb(Palette::coralRed)), "danger_circle"}}));
    if (s.overallComplianceScore)
        column.add(card(detailLine(QStringLiteral("Overall compliance score"),
                                   formatEnterpriseScore(s.overallComplianceScore) + u'%')));
    column.addStretch();
}

} // namespace kav::app
