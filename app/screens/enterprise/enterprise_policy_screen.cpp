#include "screens/enterprise/enterprise_policy_screen.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/enterprise_policy_provider.h"
#include "providers/provider_registry.h"
#include "screens/enterprise/console_parts.h"
#include "utils/relative_time.h"
#include "widgets/registry_bound_page.h"

namespace kav::app {

namespace {

QString dateOrUnavailable(const std::optional<QDateTime> &time)
{
    return time ? formatShortDate(time->date()) : QStringLiteral("Not available");
}

QColor statusColour(bool enabled)
{
    return enabled ? argb(Palette::lime) : mutedInk();
}

QString requirementText(int count)
{
    return count == 1 ? QStringLiteral("1 requirement") : QStringLiteral("%1 requirements").arg(count);
}

QList<QWidget *> summarySection(const QString &title, const QStringList &lines, const QString &none)
{
    QList<QWidget *> items{text(title, TextRole::title)};
    if (lines.isEmpty())
        items << text(none, TextRole::small, Ink::muted);
    for (const QString &line : lines)
        items << console::checkedLine(line);
    return items;
}

} // namespace

EnterprisePolicyScreen::EnterprisePolicyScreen(EnterprisePolicyProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("EnterprisePolicyScreen"), parent), m_provider(provider)
{
    GlassPage::Params params;
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshPolicies"));
    params.actions = {refreshButton};
    setUpPage(QStringLiteral("Conditional Access"), params);
    watch(m_provider);
    refresh();
    startProvider(m_provider, &EnterprisePolicyProvider::loadPolicies,
                  "EnterprisePolicyProvider.loadPolicies");
}

QWidget *EnterprisePolicyScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("EnterprisePolicyScreen"), [](ProviderRegistry &registry) -> QWidget * {
            return new EnterprisePolicyScreen(registry.get<EnterprisePolicyProvider>());
        });
}

void EnterprisePolicyScreen::reload()
{
    if (m_provider.isLoading())
        return;
    act(
        m_provider, [](EnterprisePolicyProvider &p) { return p.loadPolicies(); },
        "EnterprisePolicyProvider.loadPolicies");
}

void EnterprisePolicyScreen::render()
{
    Column &page = body();
    page.clear();
    if (!m_provider.hasLoaded()) {
        page.add(console::loadingView());
        return;
    }
    if (m_provider.error()) {
        page.add(console::failedView(QStringLiteral("Error Loading Policies"), *m_provider.error(), [this] {
            act(
                m_provider, [](EnterprisePolicyProvider &p) { return p.loadPolicies(); },
                "EnterprisePolicyProvider.loadPolicies");
        }));
        return;
    }
    if (m_provider.policies().isEmpty()) {
        page.add(console::emptyView(
            QStringLiteral("clipboard_text"), QStringLiteral("No Policies"),
            QStringLiteral("No conditional access policies are configured on the server.")));
        return;
    }
    page.add(statRow(
        {{QStringLiteral("Total"), QString::number(m_provider.policies().size())},
         {QStringLiteral("Enabled"), QString::number(m_provider.enabledPolicies().size())},
         {QStringLiteral("Disabled"), QString::number(m_provider.disabledPolicies().size()), Ink::muted}}));
    page.add(sectionHeader(QStringLiteral("Policies")));
    for (const ConditionalAccessPolicy &policy : m_provider.policies())
        page.add(policyCard(policy));
    page.addStretch();
}

QWidget *EnterprisePolicyScreen::policyCard(const ConditionalAccessPolicy &policy)
{
    const QColor status = statusColour(policy.enabled);
    QList<std::pair<QString, QColor>> badges;
    if (policy.priority)
        badges << std::pair{QStringLiteral("Priority %1").arg(*policy.priority), mutedInk()};
    badges << std::pair{requirementText(policy.requirementCount()), mutedInk()};
    if (policy.grantControls.requireMfa)
        badges << std::pair{QStringLiteral("MFA"), AppColors::accentInk()};
    if (policy.conditions.requireCompliance)
        badges << std::pair{QStringLiteral("Compliance"), argb(Palette::pink)};
    if (policy.conditions.requireManaged)
        badges << std::pair{QStringLiteral("Managed device"), argb(Palette::pink)};
    badges << std::pair{policy.appliesToAll() ? QStringLiteral("All users") : QStringLiteral("Scoped"),
                        mutedInk()};

    GlassCard *tile =
        card(kav::app::column(
                 Gap::md, {row(Gap::md, {iconTile(QStringLiteral("clipboard_text"), status, IconSize::medium),
                                         fill(console::titleBlock(policy.name, policy.description, 2)),
                                         aligned(badge(policy.enabled ? QStringLiteral("Enabled")
                                                                      : QStringLiteral("Disabled"),
                                                       status),
                                                 Qt::AlignTop)}),
                           console::badgeFlow(badges)}),
             Gap::lg, [this, policy] { showPolicy(policy); });
    tile->setAccessibleName(policy.name);
    return tile;
}

void EnterprisePolicyScreen::showPolicy(const ConditionalAccessPolicy &policy)
{
    const QColor status = statusColour(policy.enabled);
    QList<QWidget *> items{row(
        Gap::md, {fill(text(policy.name, TextRole::heading)),
                  badge(policy.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"), status)})};
    if (!policy.description.isEmpty())
        items << text(policy.description, TextRole::body, Ink::muted);
    items << console::labelledValues(
        {{QStringLiteral("Priority"),
          policy.priority ? QString::number(*policy.priority) : QStringLiteral("Not available")},
         {QStringLiteral("Scope"),
          policy.appliesToAll() ? QStringLiteral("All users") : QStringLiteral("Scoped")},
         {QStringLiteral("Created"), dateOrUnavailable(policy.createdAt)},
         {QStringLiteral("Updated"), dateOrUnavailable(policy.updatedAt)}});
    items << summarySection(QStringLiteral("Conditions"), policy.conditions.summary(),
                            QStringLiteral("No conditions configured — policy applies unconditionally."));
    items << summarySection(QStringLiteral("Grant Controls"), policy.grantControls.summary(),
                            QStringLiteral("No grant controls configured."));
    if (!policy.appliesToAll()) {
        items << text(QStringLiteral("Assignment"), TextRole::title);
        const std::pair<const char *, const QStringList *> groups[] = {
            {"Included users", &policy.includeUsers},   {"Excluded users", &policy.excludeUsers},
            {"Included groups", &policy.includeGroups}, {"Excluded groups", &policy.excludeGroups},
            {"Included apps", &policy.includeApps},     {"Excluded apps", &policy.excludeApps}};
        for (const auto &[label, entries] : groups) {
            if (entries->isEmpty())
                continue;
            QList<std::pair<QString, QColor>> chips;
            for (const QString &entry : *entries)
                chips << std::pair{entry, mutedInk()};
            items << kav::app::column(
                Gap::xs,
                {text(QString::fromLatin1(label), TextRole::caption, Ink::muted), console::badgeFlow(chips)});
        }
    }
    console::openSheet(this, items, 0.7, QStringLiteral("policy_details"));
}

} // namespace kav::app
