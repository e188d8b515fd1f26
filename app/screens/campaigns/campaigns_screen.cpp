#include "screens/campaigns/campaigns_screen.h"

#include "core/clock.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/campaigns_provider.h"
#include "utils/number_format.h"

#include <QPointer>

namespace kav::app {

namespace {

QString dateText(const QDateTime &date)
{
    return CampaignsProvider::formatDate(date, Clock::instance().now());
}

QWidget *campaignStat(const QString &iconName, const QString &value)
{
    return row(Gap::xs, {icon(iconName, IconSize::small, Ink::muted),
                         text(value, TextRole::label, Ink::muted, Wrap::oneLine)});
}

QWidget *detailLine(const QString &label, const QString &value)
{
    return row(Gap::md, {
                            text(label, TextRole::small, Ink::muted),
                            fill(text(value, TextRole::strong)),
                        });
}

// Three badges a row, so a long list never widens the sheet.
QWidget *badges(const QStringList &labels, const QColor &colour)
{
    QList<Item> rows;
    for (qsizetype first = 0; first < labels.size(); first += 3) {
        QList<Item> items;
        for (const QString &label : labels.mid(first, 3))
            items << badge(label, colour);
        items << stretch();
        rows << row(Gap::sm, items);
    }
    return column(Gap::sm, rows);
}

} // namespace

CampaignsScreen::CampaignsScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("CampaignsScreen"), parent), m_provider(new CampaignsProvider(this))
{
    m_activeOnly =
        iconButton(QStringLiteral("filter"), QStringLiteral("Show all campaigns"), [this] { toggle(); });
    m_all = iconButton(QStringLiteral("close_circle"), QStringLiteral("Show active campaigns only"),
                       [this] { toggle(); });
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search campaigns...");
    options.actions = {m_activeOnly, m_all,
                       iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
                           if (!m_provider->isLoading())
                               load();
                       })};
    setUpTabs(QStringLiteral("Threat Campaigns"),
              {{QStringLiteral("Active"), QStringLiteral("shield")},
               {QStringLiteral("Critical"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Stats"), QStringLiteral("chart")},
               {QStringLiteral("History"), QStringLiteral("history")}},
              true, std::move(options));
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &CampaignsProvider::load, "CampaignsProvider.load");
}

void CampaignsScreen::load()
{
    act(
        *m_provider, [](CampaignsProvider &p) { return p.load(); }, "CampaignsProvider.load");
}

void CampaignsScreen::toggle()
{
    act(
        *m_provider, [](CampaignsProvider &p) { return p.toggleActiveOnly(); },
        "CampaignsProvider.toggleActiveOnly");
}

void CampaignsScreen::render()
{
    setShown(m_activeOnly, m_provider->showActiveOnly());
    setShown(m_all, !m_provider->showActiveOnly());
    for (int i = 0; i < 4; ++i) {
        Column &column = tab(i);
        column.clear();
        if (m_provider->isLoading() || m_provider->error()) {
            auto *view = new StateView;
            if (m_provider->isLoading())
                view->showLoading();
            else
                view->showError(
                    *m_provider->error(), [this] { load(); }, QStringLiteral("Error Loading Campaigns"));
            column.add(view);
            continue;
        }
        if (i == 0)
            renderList(column, m_provider->activeCampaigns());
        else if (i == 1)
            renderList(column, m_provider->criticalCampaigns());
        else if (i == 2)
            renderStats(column);
        else
            renderList(column, m_provider->campaigns());
    }
}

void CampaignsScreen::renderList(Column &column, const QList<Campaign> &campaigns)
{
    if (campaigns.isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("flag"), QStringLiteral("No Campaigns"),
                         QStringLiteral("Active threat campaigns will appear here"));
        column.add(empty);
        return;
    }
    for (const Campaign &campaign : campaigns)
        column.add(campaignCard(campaign));
    column.addStretch();
}

void CampaignsScreen::renderStats(Column &column)
{
    const CampaignStats stats = m_provider->stats();
    const struct {
        const char *label;
        const char *icon;
        qint64 value;
    } rows[] = {{"Total Campaigns", "flag", stats.total},
                {"Active Campaigns", "shield_check", stats.active},
                {"Critical Severity", "danger_triangle", stats.critical},
                {"High Severity", "danger_triangle", stats.high},
                {"Total IOCs", "link_round", stats.indicators}};
    QList<Item> items{text(QStringLiteral("Campaign Overview"), TextRole::title)};
    for (const auto &entry : rows)
        items << row(Gap::md,
                     {icon(QString::fromLatin1(entry.icon), IconSize::medium, Ink::accent),
                      fill(text(QString::fromLatin1(entry.label), TextRole::body, Ink::muted)),
                      text(QString::number(entry.value), TextRole::strong, Ink::normal, Wrap::oneLine)});
    column.add(card(kav::app::column(Gap::md, items)));
    column.addStretch();
}

QWidget *CampaignsScreen::campaignCard(const Campaign &campaign)
{
    const QColor colour = color(campaign.severity);
    QList<Item> subtitle;
    if (campaign.isActive)
        subtitle << severityDot(argb(Palette::lime));
    subtitle << fill(text(campaign.objective.value_or(QStringLiteral("Unknown")), TextRole::label, Ink::muted,
                          Wrap::oneLine));
    QList<Item> stats{campaignStat(QStringLiteral("danger_triangle"),
                                   countedNoun(campaign.indicatorCount, QStringLiteral("IOC")))};
    if (campaign.firstSeen)
        stats << campaignStat(QStringLiteral("clock_circle"), dateText(*campaign.firstSeen));
    stats << stretch();
    if (!campaign.associatedActors.isEmpty())
        stats << badge(campaign.associatedActors.first(), argb(Palette::lilac));
    QList<Item> items{
        row(Gap::md,
            {iconTile(CampaignsProvider::icon(campaign.objective), colour, IconSize::medium),
             fill(column(Gap::none, {text(campaign.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                     row(Gap::xs, subtitle)})),
             badge(wireString(campaign.severity).toUpper(), colour)}),
        text(campaign.description.value_or(QStringLiteral("No description available")), TextRole::small,
             Ink::muted),
        row(Gap::md, stats)};
    if (!campaign.targetedCountries.isEmpty() || !campaign.targetedIndustries.isEmpty()) {
        QList<Item> targets;
        for (const QString &country : campaign.targetedCountries.mid(0, 2))
            targets << row(Gap::xxs, {icon(QStringLiteral("global"), IconSize::small, Ink::secondary),
                                      text(country, TextRole::caption, Ink::secondary, Wrap::oneLine)});
        for (const QString &industry : campaign.targetedIndustries.mid(0, 2))
            targets << row(Gap::xxs, {icon(QStringLiteral("server_square"), IconSize::small, Ink::warning),
                                      text(industry, TextRole::caption, Ink::warning, Wrap::oneLine)});
        targets << stretch();
        items << row(Gap::sm, targets);
    }
    GlassCard *entry = card(column(Gap::sm, items), Gap::lg, [this, campaign] { showCampaign(campaign); });
    entry->setAccessibleName(campaign.name);
    return entry;
}

void CampaignsScreen::showCampaign(const Campaign &campaign)
{
    const QColor colour = color(campaign.severity);
    QList<Item> details;
    if (campaign.objective)
        details << detailLine(QStringLiteral("Objective"), *campaign.objective);
    details << detailLine(QStringLiteral("Severity"), wireString(campaign.severity).toUpper());
    if (campaign.firstSeen)
        details << detailLine(QStringLiteral("First Seen"), dateText(*campaign.firstSeen));
    if (campaign.lastSeen)
        details << detailLine(QStringLiteral("Last Seen"), dateText(*campaign.lastSeen));
    details << detailLine(QStringLiteral("Indicators"),
                          countedNoun(campaign.indicatorCount, QStringLiteral("IOC")));
    if (!campaign.associatedActors.isEmpty())
        details << detailLine(QStringLiteral("Threat Actors"),
                              campaign.associatedActors.join(QStringLiteral(", ")));
    QList<Item> items{
        row(Gap::md,
            {iconTile(CampaignsProvider::icon(campaign.objective), colour),
             fill(column(Gap::xxs, {text(campaign.name, TextRole::heading),
                                    campaign.isActive
                                        ? row(Gap::xs, {severityDot(argb(Palette::lime)),
                                                        text(QStringLiteral("Active Campaign"),
                                                             TextRole::label, Ink::accent),
                                                        stretch()})
                                        : text(QStringLiteral("Inactive"), TextRole::label, Ink::muted)}))}),
        text(campaign.description.value_or(QStringLiteral("No description available")), TextRole::body,
             Ink::muted),
        card(column(Gap::sm, details))};
    if (!campaign.targetedCountries.isEmpty() || !campaign.targetedIndustries.isEmpty()) {
        items << text(QStringLiteral("Targets"), TextRole::title);
        if (!campaign.targetedCountries.isEmpty())
            items << sectionHeader(QStringLiteral("Countries"))
                  << badges(campaign.targetedCountries, AppColors::secondaryInk());
        if (!campaign.targetedIndustries.isEmpty())
            items << sectionHeader(QStringLiteral("Industries"))
                  << badges(campaign.targetedIndustries, AppColors::amberInk());
    }
    if (!campaign.mitreTechniques.isEmpty()) {
        items << text(QStringLiteral("MITRE ATT&CK TTPs"), TextRole::title);
        items << text(campaign.mitreTechniques.join(QStringLiteral("   ")), TextRole::mono, Ink::accent);
    }
    Column list(Gap::md, {}, false);
    list.add(column(Gap::md, items));
    list.addStretch();
    QWidget *sheet = padded(list.widget(), {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    startDetached(
        [](QPointer<CampaignsScreen> self, QWidget *content) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, content, 0.7, QStringLiteral("campaign_details"));
            else
                delete content;
        }(QPointer<CampaignsScreen>(this), sheet),
        "CampaignsScreen.showCampaign");
}

} // namespace kav::app
