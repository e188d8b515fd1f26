#include "screens/sms_protection/sms_protection_screen.h"

#include "core/async.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/provider_registry.h"
#include "providers/sms_provider.h"
#include "screens/sms_protection/sms_detail_screen.h"
#include "widgets/links/link_cards.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"
#include "widgets/sms/sms_widgets.h"

#include <QPointer>

#include <memory>

namespace kav::app {

namespace {

QString emptyMessage(const SmsProvider &provider)
{
    switch (provider.filter()) {
    case SmsFilter::safe:
        return QStringLiteral("No safe messages found.");
    case SmsFilter::suspicious:
        return QStringLiteral("No suspicious messages detected.");
    case SmsFilter::dangerous:
        return QStringLiteral("No dangerous messages found. Great!");
    case SmsFilter::unanalyzed:
        return QStringLiteral("All messages have been analyzed.");
    case SmsFilter::all:
        break;
    }
    switch (provider.platformStatus()) {
    case SmsPlatformStatus::unknown:
        return QStringLiteral("Checking SMS access...");
    case SmsPlatformStatus::ready:
        return QStringLiteral("Your SMS inbox is empty.");
    case SmsPlatformStatus::permissionRequired:
        return QStringLiteral(
            "Grant SMS permission to start protecting your messages, or use the Check tab to "
            "analyze messages manually.");
    case SmsPlatformStatus::unsupported:
        return provider.platformMessage().value_or(
            QStringLiteral("The SMS inbox is not accessible on this platform. Use the Check tab to analyze "
                           "message text manually."));
    case SmsPlatformStatus::error:
        break;
    }
    return provider.platformMessage().value_or(QStringLiteral("The SMS pipeline reported an error."));
}

QWidget *banner(const QString &icon, const QColor &tint, const QString &text, const QString &actionLabel = {},
                std::function<void()> action = {})
{
    QWidget *label = kav::app::text(text, TextRole::small);
    label->setObjectName(QStringLiteral("inboxBanner"));
    QList<Item> items{kav::app::icon(icon, IconSize::medium, Ink::fixed(tint)), fill(label)};
    if (!actionLabel.isEmpty() && action)
        items << tintButton(actionLabel, {}, Ink::custom([tint] { return tint; }), false, std::move(action));
    GlassCard::Params params;
    params.tintColor = AppColors::withAlpha(tint, 38);
    return new GlassCard(row(Gap::md, items), params);
}

QWidget *monitorLine(const QString &icon, const QString &label, const QString &value, const QColor &tint)
{
    QWidget *pill = badge(value, tint);
    pill->setObjectName(QStringLiteral("status_") + label);
    return row(Gap::md, {kav::app::icon(icon, IconSize::medium, Ink::muted),
                         fill(kav::app::text(label, TextRole::body, Ink::normal, Wrap::oneLine)), pill});
}

} // namespace

SmsProtectionScreen::SmsProtectionScreen(SmsProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("smsProtectionScreen"), parent), m_provider(provider)
{
    m_resultBox = column(Gap::none, {});
    m_actionsBox = column(Gap::none, {});
    m_input = new SmsInputWidget([this](const QString &content, const std::optional<QString> &sender) {
        startDetached(analyzeManual(content, sender), "SmsProtectionScreen.analyzeManual");
    });

    GlassTabPageOptions options;
    options.searchHint = QStringLiteral("Search messages...");
    options.actions = {iconButton(QStringLiteral("forbidden"), QStringLiteral("Blocked Senders"),
                                  [this] { showBlockedSenders(); })};
    options.actions.first()->setObjectName(QStringLiteral("blockedSendersButton"));
    options.header = m_actionsBox;
    setUpTabs(QStringLiteral("SMS Protection"),
              {{QStringLiteral("Inbox"), QStringLiteral("inbox")},
               {QStringLiteral("Check"), QStringLiteral("shield_check")},
               {QStringLiteral("Stats"), QStringLiteral("chart")}},
              true, std::move(options));
    // The Check tab keeps its input across renders; only the verdict under it is made anew.
    tab(1).add(m_input);
    tab(1).add(m_resultBox);
    tab(1).addStretch();
    watch(m_provider);
    refresh();
    startProvider(m_provider, &SmsProvider::init, "SmsProvider.init");
}

SmsProtectionScreen::~SmsProtectionScreen() = default;

QWidget *SmsProtectionScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("smsProtectionScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new SmsProtectionScreen(registry.get<SmsProvider>());
                                 });
}

void SmsProtectionScreen::render()
{
    m_input->setAnalyzing(m_isManualAnalyzing);
    renderInbox(tab(0));
    refillBox(m_resultBox, buildCheckResult());
    renderStats(tab(2));
    refillBox(m_actionsBox, buildActionsRow());
}

QWidget *SmsProtectionScreen::buildActionsRow()
{
    QList<Item> items{stretch()};
    const int count = m_provider.unanalyzedCount();
    if (count > 0) {
        QPointer<SmsProvider> provider(&m_provider);
        TintButton *scan = tintButton(m_provider.isAnalyzing() ? QStringLiteral("Scanning...")
                                                               : QStringLiteral("Scan All (%1)").arg(count),
                                      QStringLiteral("shield_check"), Ink::accent, false, [provider] {
                                          if (provider)
                                              startDetached(provider->analyzeAllMessages(),
                                                            "SmsProvider.analyzeAllMessages");
                                      });
        scan->setObjectName(QStringLiteral("scanAllButton"));
        scan->setEnabled(!m_provider.isAnalyzing());
        items << scan;
    }
    return row(Gap::sm, items);
}

void SmsProtectionScreen::renderInbox(Column &column)
{
    column.clear();
    QPointer<SmsProvider> provider(&m_provider);
    const QString search = searchText();
    switch (m_provider.platformStatus()) {
    case SmsPlatformStatus::permissionRequired:
        column.add(
            banner(QStringLiteral("shield_keyhole_minimalistic"), argb(Palette::pink),
                   QStringLiteral("SMS permission is required to scan your inbox for phishing and scam "
                                  "texts."),
                   QStringLiteral("Grant Permission"), [provider] {
                       if (provider)
                           startDetached(provider->requestSmsPermission(), "SmsProvider.permission");
                   }));
        break;
    case SmsPlatformStatus::unsupported: {
        // No inbox here: the state view says why; messages handed over all the same are listed below.
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("inboxState"));
        view->showUnavailable(m_provider.platformMessage().value_or(
            QStringLiteral("The SMS inbox is not accessible on this platform. Use the Check "
                           "tab to analyze message text manually.")));
        column.add(view);
        break;
    }
    case SmsPlatformStatus::error: {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("inboxState"));
        view->showError(
            m_provider.platformMessage().value_or(QStringLiteral("The SMS pipeline reported an error.")),
            [provider] {
                if (provider)
                    startDetached(provider->loadMessages(), "SmsProvider.loadMessages");
            });
        column.add(view);
        break;
    }
    default:
        break;
    }

    QList<Item> chips;
    for (SmsFilter filter : {SmsFilter::all, SmsFilter::safe, SmsFilter::suspicious, SmsFilter::dangerous,
                             SmsFilter::unanalyzed})
        chips << new SmsFilterChip(filter, m_provider.filter(), [provider](SmsFilter chosen) {
            if (provider)
                provider->setFilter(chosen);
        });
    chips << stretch();
    column.add(sidewaysStrip(row(Gap::xs, chips)));

    QList<SmsMessage> messages;
    const QString query = search.toLower();
    for (const SmsMessage &message : m_provider.filteredMessages())
        if (query.isEmpty() || message.sender.toLower().contains(query) ||
            message.content.toLower().contains(query))
            messages.append(message);
    for (const SmsMessage &message : messages) {
        std::function<void()> onAnalyze;
        if (!message.analysisResult)
            onAnalyze = [provider, id = message.id] {
                if (provider)
                    startDetached(
                        [](QPointer<SmsProvider> p, QString id) -> QCoro::Task<> {
                            if (p)
                                co_await p->analyzeMessage(id);
                        }(provider, id),
                        "SmsProvider.analyzeMessage");
            };
        column.add(new SmsCard(
            message, [this, message] { openDetail(message); }, onAnalyze));
    }
    if (messages.isEmpty()) {
        QWidget *title =
            centredText(search.isEmpty() ? QStringLiteral("No Messages") : QStringLiteral("No Results"),
                        TextRole::heading);
        title->setObjectName(QStringLiteral("emptyTitle"));
        QWidget *message =
            centredText(search.isEmpty() ? emptyMessage(m_provider)
                                         : QStringLiteral("No messages match \"%1\"").arg(search),
                        TextRole::body, Ink::muted);
        message->setObjectName(QStringLiteral("emptyText"));
        QList<Item> items{
            aligned(icon(QStringLiteral("chat_dots"), IconSize::hero, Ink::muted), Qt::AlignHCenter), title,
            message};
        if (search.isEmpty() && m_provider.platformStatus() == SmsPlatformStatus::permissionRequired)
            items << aligned(tintButton(QStringLiteral("Grant SMS Permission"),
                                        QStringLiteral("shield_check"), Ink::accent, true,
                                        [provider] {
                                            if (provider)
                                                startDetached(provider->requestSmsPermission(),
                                                              "SmsProvider.permission");
                                        }),
                             Qt::AlignHCenter);
        if (search.isEmpty() && m_provider.filter() != SmsFilter::all) {
            TintButton *all =
                tintButton(QStringLiteral("Show All Messages"), {}, Ink::accent, false, [provider] {
                    if (provider)
                        provider->setFilter(SmsFilter::all);
                });
            all->setObjectName(QStringLiteral("showAllButton"));
            items << aligned(all, Qt::AlignHCenter);
        }
        column.add(padded(kav::app::column(Gap::md, items), {Gap::none, Gap::xxxl, Gap::none, Gap::none}));
    }
    column.addStretch();
}

QWidget *SmsProtectionScreen::buildCheckResult()
{
    if (!m_manualResult)
        return kav::app::column(Gap::none, {});
    return new SmsVerdictCard(*m_manualResult);
}

void SmsProtectionScreen::renderStats(Column &column)
{
    column.clear();
    QPointer<SmsProvider> provider(&m_provider);
    std::function<void()> scanAll;
    if (m_provider.unanalyzedCount() >= 1)
        scanAll = [provider] {
            if (provider)
                startDetached(provider->analyzeAllMessages(), "SmsProvider.analyzeAllMessages");
        };
    column.add(new SmsStatsCard(m_provider.stats(), scanAll, m_provider.isAnalyzing()));

    QList<Item> status{text(QStringLiteral("Protection Status"), TextRole::title)};
    QString monitoring = QStringLiteral("Checking...");
    QColor monitoringInk = AppColors::text2();
    switch (m_provider.platformStatus()) {
    case SmsPlatformStatus::ready:
        monitoring = QStringLiteral("Active");
        monitoringInk = AppColors::accentInk();
        break;
    case SmsPlatformStatus::permissionRequired:
        monitoring = QStringLiteral("Permission Needed");
        monitoringInk = AppColors::secondaryInk();
        break;
    case SmsPlatformStatus::unsupported:
        monitoring = QStringLiteral("Unavailable");
        monitoringInk = argb(Palette::grey);
        break;
    case SmsPlatformStatus::error:
        monitoring = QStringLiteral("Error");
        monitoringInk = AppColors::errorInk();
        break;
    case SmsPlatformStatus::unknown:
        break;
    }
    status << monitorLine(QStringLiteral("chat_dots"), QStringLiteral("SMS Monitoring"), monitoring,
                          monitoringInk);
    const bool ready = m_provider.platformStatus() == SmsPlatformStatus::ready;
    status << monitorLine(QStringLiteral("shield_check"), QStringLiteral("Real-time Analysis"),
                          !ready                           ? QStringLiteral("Inactive")
                          : m_provider.protectionEnabled() ? QStringLiteral("Enabled")
                                                           : QStringLiteral("Disabled"),
                          !ready                           ? AppColors::text2()
                          : m_provider.protectionEnabled() ? AppColors::accentInk()
                                                           : AppColors::secondaryInk());
    const auto reachable = m_provider.backendReachable();
    status << monitorLine(QStringLiteral("cloud_storage"), QStringLiteral("Cloud Intelligence"),
                          !reachable   ? QStringLiteral("Not contacted yet")
                          : *reachable ? QStringLiteral("Connected")
                                       : QStringLiteral("Error"),
                          !reachable   ? AppColors::text2()
                          : *reachable ? AppColors::accentInk()
                                       : AppColors::errorInk());
    const int blocked = int(m_provider.blockedSenders().size());
    status << monitorLine(QStringLiteral("forbidden"), QStringLiteral("Blocked Senders"),
                          QString::number(blocked),
                          blocked > 0 ? AppColors::secondaryInk() : AppColors::text2());
    if (reachable == false && m_provider.lastBackendError()) {
        QWidget *error = text(QStringLiteral("Last analysis error: ") + *m_provider.lastBackendError(),
                              TextRole::label, Ink::danger);
        error->setObjectName(QStringLiteral("lastAnalysisError"));
        status << error;
    }
    column.add(new GlassCard(kav::app::column(Gap::md, status)));
    column.add(recentThreats());
    column.addStretch();
}

QWidget *SmsProtectionScreen::recentThreats()
{
    QPointer<SmsProvider> provider(&m_provider);
    QList<SmsMessage> threats;
    for (const SmsMessage &message : m_provider.messages())
        if (message.hasThreats() && threats.size() < 5)
            threats.append(message);
    QList<Item> head{fill(text(QStringLiteral("Recent Threats"), TextRole::title))};
    if (!threats.isEmpty()) {
        QPointer<GlassTabPage> page(tabPage());
        head << tintButton(QStringLiteral("View All"), {}, Ink::accent, false, [provider, page] {
            if (provider)
                provider->setFilter(SmsFilter::dangerous);
            GlassTabPage::animateToTab(page, 0);
        });
    }
    QList<Item> recent{row(Gap::sm, head)};
    for (const SmsMessage &message : threats) {
        const SmsThreatType type = message.analysisResult->threats.first().threatType;
        const SmsThreatLevel level = message.analysisResult->shownLevel(); // never "Safe" beside a threat
        QWidget *item = row(
            Gap::md, {icon(smsThreatTypeIcon(type), IconSize::medium, Ink::fixed(color(level))),
                      fill(column(Gap::xxs, {text(message.sender, TextRole::strong),
                                             text(smsThreatTypeLabel(type), TextRole::label, Ink::muted)})),
                      new ThreatLevelBadge(level, true)});
        GlassContainer::Params params;
        params.tintColor = AppColors::withAlpha(color(level), 26);
        params.padding = QMargins(Space::md, Space::sm, Space::md, Space::sm);
        params.borderRadius = 12;
        params.onTap = [this, message] { openDetail(message); };
        recent << new GlassContainer(item, params);
    }
    if (threats.isEmpty())
        recent << row(Gap::sm,
                      {icon(QStringLiteral("shield_check"), IconSize::medium, Ink::accent),
                       fill(text(QStringLiteral("No threats detected"), TextRole::body, Ink::muted))});
    return new GlassCard(column(Gap::md, recent));
}

QCoro::Task<> SmsProtectionScreen::analyzeManual(QString content, std::optional<QString> sender)
{
    QPointer<SmsProtectionScreen> self(this);
    QPointer<SmsProvider> provider(&m_provider);
    m_isManualAnalyzing = true;
    m_manualResult.reset();
    refresh();
    std::optional<SmsAnalysisResult> result;
    if (provider)
        result = co_await provider->analyzeContent(content, sender);
    if (!self)
        co_return;
    m_isManualAnalyzing = false;
    m_manualResult = result;
    refresh();
}

void SmsProtectionScreen::openDetail(const SmsMessage &message)
{
    if (auto *navigator = Navigator::of(this))
        navigator->push(new SmsDetailScreen(message, m_provider), QStringLiteral("smsDetailScreen"));
}

void SmsProtectionScreen::showBlockedSenders()
{
    const QStringList senders = m_provider.blockedSenders();
    QWidget *count = text(QStringLiteral("%1 blocked").arg(senders.size()), TextRole::small, Ink::muted);
    count->setObjectName(QStringLiteral("blockedCount"));
    QList<Item> lines{count};
    QPointer<SmsProvider> provider(&m_provider);
    for (const QString &sender : senders) {
        // The sheet it sits on closes once it is pressed.
        auto self = std::make_shared<QPointer<QWidget>>();
        QWidget *unblock = iconButton(
            QStringLiteral("minus_circle"), QStringLiteral("Unblock"),
            [provider, sender, self] {
                if (provider)
                    startDetached(provider->unblockSender(sender), "SmsProvider.unblockSender");
                if (*self)
                    if (auto *navigator = Navigator::of(*self))
                        navigator->pop();
            },
            IconSize::medium, Ink::danger);
        unblock->setFixedSize(Space::xxxl, Space::xxxl);
        *self = unblock;
        lines << row(Gap::md, {icon(QStringLiteral("smartphone"), IconSize::medium, Ink::muted),
                               fill(text(sender, TextRole::body, Ink::normal, Wrap::oneLine)), unblock});
    }
    if (senders.isEmpty())
        lines << text(QStringLiteral("No blocked senders"), TextRole::body, Ink::muted);
    SheetPanelArgs args;
    args.title = QStringLiteral("Blocked Senders");
    args.leading = icon(QStringLiteral("forbidden"), IconSize::large, Ink::danger);
    args.body = column(Gap::sm, lines);
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<SmsProtectionScreen> self, SheetPanel *panel) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, panel, std::nullopt, QStringLiteral("blockedSendersSheet"));
        }(this, new SheetPanel(args)),
        "SmsProtectionScreen.showBlockedSenders");
}

} // namespace kav::app
