#include "screens/sms_protection/sms_protection_screen.h"

#include "core/async.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/provider_registry.h"
#include "providers/sms_provider.h"
#include "screens/sms_protection/sms_detail_screen.h"
#include "widgets/links/link_parts.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"
#include "widgets/sms/sms_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor Grey = QColor::fromRgba(Palette::grey);
const QColor Pink = QColor::fromRgba(Palette::pink);
const QColor Red = QColor::fromRgba(Palette::coralRed);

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
    auto *content = plainBox();
    auto *row = rowIn(content, 10);
    row->addWidget(iconLabel(icon, 18, tint));
    auto *label = textLine(text, 13, surfaceInk());
    label->setObjectName(QStringLiteral("inboxBanner"));
    row->addWidget(label, 1);
    if (!actionLabel.isEmpty() && action) {
        auto *button = actionButton(actionLabel, {}, tint);
        QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
        row->addWidget(button);
    }
    GlassCard::Params params;
    params.tintColor = withAlpha(tint, 38);
    return new GlassCard(content, params);
}

QWidget *statusRow(const QString &icon, const QString &label, const QString &value, const QColor &tint)
{
    auto *line = plainBox();
    auto *row = rowIn(line, 10);
    row->addWidget(iconLabel(icon, 18, AppColors::text2()));
    row->addWidget(textLine(label, 14, surfaceInk()), 1);
    auto *pill = tintedPill({}, value, tint, tint, 12, 51, 0, 10);
    pill->setObjectName(QStringLiteral("status_") + label);
    row->addWidget(pill);
    return line;
}

} // namespace

SmsProtectionScreen::SmsProtectionScreen(SmsProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("smsProtectionScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    popOnEscape(this);

    m_inboxBox = plainBox();
    m_resultBox = plainBox();
    m_statsBox = plainBox();
    m_actionsBox = plainBox();

    auto *check = plainBox();
    auto *checkColumn = columnIn(check, 12);
    m_input = new SmsInputWidget([this](const QString &content, const std::optional<QString> &sender) {
        startDetached(analyzeManual(content, sender), "SmsProtectionScreen.analyzeManual");
    });
    checkColumn->addWidget(m_input);
    checkColumn->addWidget(m_resultBox);
    checkColumn->addStretch(1);

    GlassTabPageOptions options;
    options.searchHint = QStringLiteral("Search messages...");
    options.onSearchChanged = [this](const QString &text) {
        m_search = text;
        rebuild();
    };
    auto *blocked = iconButton(QStringLiteral("forbidden"), &surfaceInk, QStringLiteral("Blocked Senders"));
    blocked->setObjectName(QStringLiteral("blockedSendersButton"));
    connect(blocked, &QAbstractButton::clicked, this, &SmsProtectionScreen::showBlockedSenders);
    options.actions = {blocked};
    options.header = m_actionsBox;
    const QMargins padding(16, 12, 16, 96);
    QList<GlassTab> tabs{
        {QStringLiteral("Inbox"), QStringLiteral("inbox"), makePageScroll(m_inboxBox, padding)},
        {QStringLiteral("Check"), QStringLiteral("shield_check"), makePageScroll(check, padding)},
        {QStringLiteral("Stats"), QStringLiteral("chart"), makePageScroll(m_statsBox, padding)},
    };
    m_page = new GlassTabPage(QStringLiteral("SMS Protection"), tabs, true, options, this);
    layout->addWidget(m_page);
    connect(&m_provider, &SmsProvider::changed, this, &SmsProtectionScreen::rebuild);
    rebuild();
    QPointer<SmsProvider> guarded(&m_provider);
    QMetaObject::invokeMethod(
        this,
        [guarded] {
            if (guarded)
                startDetached(guarded->init(), "SmsProvider.init");
        },
        Qt::QueuedConnection);
}

SmsProtectionScreen::~SmsProtectionScreen() = default;

QWidget *SmsProtectionScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("smsProtectionScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new SmsProtectionScreen(registry.get<SmsProvider>());
                                 });
}

void SmsProtectionScreen::rebuild()
{
    m_input->setAnalyzing(m_isManualAnalyzing);
    refillBox(m_inboxBox, buildInbox());
    refillBox(m_resultBox, buildCheckResult());
    refillBox(m_statsBox, buildStats());
    refillBox(m_actionsBox, buildActionsRow());
}

QWidget *SmsProtectionScreen::buildActionsRow()
{
    auto *box = plainBox();
    auto *row = rowIn(box, 8);
    row->addStretch(1);
    const int count = m_provider.unanalyzedCount();
    if (count > 0) {
        auto *scan = actionButton(m_provider.isAnalyzing() ? QStringLiteral("Scanning...")
                                                           : QStringLiteral("Scan All (%1)").arg(count),
                                  QStringLiteral("shield_check"), AppColors::accentInk());
        scan->setObjectName(QStringLiteral("scanAllButton"));
        scan->setEnabled(!m_provider.isAnalyzing());
        QPointer<SmsProvider> provider(&m_provider);
        connect(scan, &QPushButton::clicked, this, [provider] {
            if (provider)
                startDetached(provider->analyzeAllMessages(), "SmsProvider.analyzeAllMessages");
        });
        row->addWidget(scan);
    }
    return box;
}

QWidget *SmsProtectionScreen::buildInbox()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 12);
    QPointer<SmsProvider> provider(&m_provider);
    switch (m_provider.platformStatus()) {
    case SmsPlatformStatus::permissionRequired:
        column->addWidget(
            banner(QStringLiteral("shield_keyhole_minimalistic"), Pink,
                   QStringLiteral("SMS permission is required to scan your inbox for phishing and scam "
                                  "texts."),
                   QStringLiteral("Grant Permission"), [provider] {
                       if (provider)
                           startDetached(provider->requestSmsPermission(), "SmsProvider.permission");
                   }));
        break;
    case SmsPlatformStatus::unsupported:
        column->addWidget(banner(QStringLiteral("info_circle"), Grey,
                                 m_provider.platformMessage().value_or(QStringLiteral(
                                     "The SMS inbox is not accessible on this platform. Use the Check "
                                     "tab to analyze message text manually."))));
        break;
    case SmsPlatformStatus::error:
        column->addWidget(banner(
            QStringLiteral("danger_triangle"), Red,
            m_provider.platformMessage().value_or(QStringLiteral("The SMS pipeline reported an error.")),
            QStringLiteral("Retry"), [provider] {
                if (provider)
                    startDetached(provider->loadMessages(), "SmsProvider.loadMessages");
            }));
        break;
    default:
        break;
    }

    auto *chips = plainBox();
    auto *chipRow = rowIn(chips, 6);
    for (SmsFilter filter : {SmsFilter::all, SmsFilter::safe, SmsFilter::suspicious, SmsFilter::dangerous,
                             SmsFilter::unanalyzed})
        chipRow->addWidget(new SmsFilterChip(filter, m_provider.filter(), [provider](SmsFilter chosen) {
            if (provider)
                provider->setFilter(chosen);
        }));
    chipRow->addStretch(1);
    column->addWidget(sidewaysStrip(chips));

    QList<SmsMessage> messages;
    const QString query = m_search.toLower();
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
        column->addWidget(new SmsCard(
            message, [this, message] { openDetail(message); }, onAnalyze));
    }
    if (messages.isEmpty()) {
        auto *empty = plainBox();
        auto *emptyColumn = columnIn(empty, 10);
        emptyColumn->setContentsMargins(0, 32, 0, 0);
        emptyColumn->addWidget(iconLabel(QStringLiteral("chat_dots"), 56, AppColors::text2()), 0,
                               Qt::AlignHCenter);
        auto *title =
            textLine(m_search.isEmpty() ? QStringLiteral("No Messages") : QStringLiteral("No Results"), 18,
                     surfaceInk(), 700);
        title->setObjectName(QStringLiteral("emptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(title);
        auto *text = textLine(m_search.isEmpty() ? emptyMessage(m_provider)
                                                 : QStringLiteral("No messages match \"%1\"").arg(m_search),
                              14, AppColors::text2(), 400, true);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(text);
        if (m_search.isEmpty() && m_provider.platformStatus() == SmsPlatformStatus::permissionRequired) {
            auto *grant = actionButton(QStringLiteral("Grant SMS Permission"), QStringLiteral("shield_check"),
                                       AppColors::accentInk(), true);
            connect(grant, &QPushButton::clicked, this, [provider] {
                if (provider)
                    startDetached(provider->requestSmsPermission(), "SmsProvider.permission");
            });
            emptyColumn->addWidget(grant, 0, Qt::AlignHCenter);
        }
        if (m_search.isEmpty() && m_provider.filter() != SmsFilter::all) {
            auto *all = actionButton(QStringLiteral("Show All Messages"), {}, AppColors::accentInk());
            all->setObjectName(QStringLiteral("showAllButton"));
            connect(all, &QPushButton::clicked, this, [provider] {
                if (provider)
                    provider->setFilter(SmsFilter::all);
            });
            emptyColumn->addWidget(all, 0, Qt::AlignHCenter);
        }
        column->addWidget(empty);
    }
    column->addStretch(1);
    return box;
}

QWidget *SmsProtectionScreen::buildCheckResult()
{
    if (!m_manualResult)
        return plainBox();
    return new SmsVerdictCard(*m_manualResult);
}

QWidget *SmsProtectionScreen::buildStats()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    QPointer<SmsProvider> provider(&m_provider);
    std::function<void()> scanAll;
    if (m_provider.unanalyzedCount() >= 1)
        scanAll = [provider] {
            if (provider)
                startDetached(provider->analyzeAllMessages(), "SmsProvider.analyzeAllMessages");
        };
    column->addWidget(new SmsStatsCard(m_provider.stats(), scanAll, m_provider.isAnalyzing()));

    auto *status = plainBox();
    auto *statusColumn = columnIn(status, 10);
    statusColumn->addWidget(textLine(QStringLiteral("Protection Status"), 16, surfaceInk(), 700));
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
        monitoringInk = Grey;
        break;
    case SmsPlatformStatus::error:
        monitoring = QStringLiteral("Error");
        monitoringInk = AppColors::errorInk();
        break;
    case SmsPlatformStatus::unknown:
        break;
    }
    statusColumn->addWidget(
        statusRow(QStringLiteral("chat_dots"), QStringLiteral("SMS Monitoring"), monitoring, monitoringInk));
    const bool ready = m_provider.platformStatus() == SmsPlatformStatus::ready;
    statusColumn->addWidget(statusRow(QStringLiteral("shield_check"), QStringLiteral("Real-time Analysis"),
                                      !ready                           ? QStringLiteral("Inactive")
                                      : m_provider.protectionEnabled() ? QStringLiteral("Enabled")
                                                                       : QStringLiteral("Disabled"),
                                      !ready                           ? AppColors::text2()
                                      : m_provider.protectionEnabled() ? AppColors::accentInk()
                                                                       : AppColors::secondaryInk()));
    const auto reachable = m_provider.backendReachable();
    statusColumn->addWidget(statusRow(QStringLiteral("cloud_storage"), QStringLiteral("Cloud Intelligence"),
                                      !reachable   ? QStringLiteral("Not contacted yet")
                                      : *reachable ? QStringLiteral("Connected")
                                                   : QStringLiteral("Error"),
                                      !reachable   ? AppColors::text2()
                                      : *reachable ? AppColors::accentInk()
                                                   : AppColors::errorInk()));
    const int blocked = int(m_provider.blockedSenders().size());
    statusColumn->addWidget(statusRow(QStringLiteral("forbidden"), QStringLiteral("Blocked Senders"),
                                      QString::number(blocked),
                                      blocked > 0 ? AppColors::secondaryInk() : AppColors::text2()));
    if (reachable == false && m_provider.lastBackendError()) {
        auto *error = textLine(QStringLiteral("Last analysis error: ") + *m_provider.lastBackendError(), 12,
                               AppColors::errorInk(), 400, true);
        error->setObjectName(QStringLiteral("lastAnalysisError"));
        statusColumn->addWidget(error);
    }
    column->addWidget(new GlassCard(status));

    auto *recent = plainBox();
    auto *recentColumn = columnIn(recent, 10);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 8);
    headRow->addWidget(textLine(QStringLiteral("Recent Threats"), 16, surfaceInk(), 700), 1);
    QList<SmsMessage> threats;
    for (const SmsMessage &message : m_provider.messages())
        if (message.hasThreats() && threats.size() < 5)
            threats.append(message);
    if (!threats.isEmpty()) {
        auto *viewAll = actionButton(QStringLiteral("View All"), {}, AppColors::accentInk());
        QPointer<GlassTabPage> page(m_page);
        connect(viewAll, &QPushButton::clicked, this, [provider, page] {
            if (provider)
                provider->setFilter(SmsFilter::dangerous);
            GlassTabPage::animateToTab(page, 0);
        });
        headRow->addWidget(viewAll);
    }
    recentColumn->addWidget(head);
    for (const SmsMessage &message : threats) {
        auto *item = plainBox();
        auto *itemRow = rowIn(item, 10);
        const SmsThreatType type = message.analysisResult->threats.first().threatType;
        itemRow->addWidget(
            iconLabel(smsThreatTypeIcon(type), 18, color(message.analysisResult->threatLevel)));
        auto *texts = plainBox();
        auto *textColumn = columnIn(texts, 2);
        textColumn->addWidget(textLine(message.sender, 14, surfaceInk(), 600));
        textColumn->addWidget(textLine(smsThreatTypeLabel(type), 12, AppColors::text2()));
        itemRow->addWidget(texts, 1);
        itemRow->addWidget(new ThreatLevelBadge(message.analysisResult->threatLevel, true));
        GlassContainer::Params params;
        params.tintColor = withAlpha(color(message.analysisResult->threatLevel), 26);
        params.padding = QMargins(10, 8, 10, 8);
        params.borderRadius = 12;
        params.onTap = [this, message] { openDetail(message); };
        recentColumn->addWidget(new GlassContainer(item, params));
    }
    if (threats.isEmpty()) {
        auto *none = plainBox();
        auto *noneRow = rowIn(none, 8);
        noneRow->addWidget(iconLabel(QStringLiteral("shield_check"), 18, AppColors::accentInk()));
        noneRow->addWidget(textLine(QStringLiteral("No threats detected"), 14, AppColors::text2()), 1);
        recentColumn->addWidget(none);
    }
    column->addWidget(new GlassCard(recent));
    column->addStretch(1);
    return box;
}

QCoro::Task<> SmsProtectionScreen::analyzeManual(QString content, std::optional<QString> sender)
{
    QPointer<SmsProtectionScreen> self(this);
    QPointer<SmsProvider> provider(&m_provider);
    m_isManualAnalyzing = true;
    m_manualResult.reset();
    rebuild();
    std::optional<SmsAnalysisResult> result;
    if (provider)
        result = co_await provider->analyzeContent(content, sender);
    if (!self)
        co_return;
    m_isManualAnalyzing = false;
    m_manualResult = result;
    rebuild();
}

void SmsProtectionScreen::openDetail(const SmsMessage &message)
{
    if (auto *navigator = Navigator::of(this))
        navigator->push(new SmsDetailScreen(message, m_provider), QStringLiteral("smsDetailScreen"));
}

void SmsProtectionScreen::showBlockedSenders()
{
    auto *body = plainBox();
    auto *column = columnIn(body, 8);
    const QStringList senders = m_provider.blockedSenders();
    auto *count = textLine(QStringLiteral("%1 blocked").arg(senders.size()), 13, AppColors::text2());
    count->setObjectName(QStringLiteral("blockedCount"));
    column->addWidget(count);
    QPointer<SmsProvider> provider(&m_provider);
    for (const QString &sender : senders) {
        auto *line = plainBox();
        auto *row = rowIn(line, 10);
        row->addWidget(iconLabel(QStringLiteral("smartphone"), 18, AppColors::text2()));
        row->addWidget(textLine(sender, 14, surfaceInk()), 1);
        auto *unblock =
            iconButton(QStringLiteral("minus_circle"), &AppColors::errorInk, QStringLiteral("Unblock"));
        connect(unblock, &QAbstractButton::clicked, unblock, [provider, sender, unblock] {
            if (provider)
                startDetached(provider->unblockSender(sender), "SmsProvider.unblockSender");
            if (auto *navigator = Navigator::of(unblock))
                navigator->pop();
        });
        row->addWidget(unblock);
        column->addWidget(line);
    }
    if (senders.isEmpty())
        column->addWidget(textLine(QStringLiteral("No blocked senders"), 14, AppColors::text2()));
    SheetPanelArgs args;
    args.title = QStringLiteral("Blocked Senders");
    args.leading = iconLabel(QStringLiteral("forbidden"), 22, AppColors::errorInk());
    args.body = body;
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<SmsProtectionScreen> self, SheetPanel *panel) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, panel, std::nullopt, QStringLiteral("blockedSendersSheet"));
        }(this, new SheetPanel(args)),
        "SmsProtectionScreen.showBlockedSenders");
}

} // namespace kav::app
