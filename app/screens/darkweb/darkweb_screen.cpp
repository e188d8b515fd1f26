#include "screens/darkweb/darkweb_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/darkweb_provider.h"
#include "providers/provider_registry.h"
#include "widgets/darkweb/darkweb_widgets.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kav::app {

using darkweb::AssetType;
using darkweb::MonitoredAsset;

namespace {

QString hintFor(AssetType type)
{
    switch (type) {
    case AssetType::email:
        return QStringLiteral("Enter email address");
    case AssetType::phone:
        return QStringLiteral("Enter phone number");
    case AssetType::password:
        return QStringLiteral("Enter password");
    case AssetType::domain:
        return QStringLiteral("Enter domain (e.g., example.com)");
    case AssetType::username:
        return QStringLiteral("Enter username");
    }
    return {};
}

QString fieldIcon(AssetType type)
{
    switch (type) {
    case AssetType::password:
        return QStringLiteral("key");
    case AssetType::domain:
        return QStringLiteral("global");
    default:
        return assetTypeIcon(type);
    }
}

// The add-asset sheet: a kind, the value, and "Add & Monitor". It closes once the provider has
// registered the asset; a refusal stays open with the provider's reason under the field.
class AddAssetSheet : public QWidget {
public:
    AddAssetSheet(DarkWebProvider &provider, AssetType selected) : m_provider(&provider), m_selected(selected)
    {
        setObjectName(QStringLiteral("addDarkWebAssetSheet"));
        QList<Item> chips;
        for (AssetType type : darkweb::allAssetTypes()) {
            if (type == AssetType::password)
                continue;
            TintButton *chip = tintButton(darkweb::assetTypeLabel(type), {}, Ink::accent, false,
                                          [this, type] { select(type); });
            chip->setCheckable(true);
            chip->setObjectName(QStringLiteral("assetTypeChip_") + darkweb::assetTypeName(type));
            m_chips.append({type, chip});
            chips << chip;
        }
        chips << stretch();
        m_edit = new QLineEdit;
        m_edit->setObjectName(QStringLiteral("assetValueEdit"));
        m_iconBox = row(Gap::none, {});
        m_message = new QWidget;
        auto *messageLayout = new QVBoxLayout(m_message);
        messageLayout->setContentsMargins(0, 0, 0, 0);
        m_add = filledButton(
            QStringLiteral("Add & Monitor"), [this] { submit(); },
            Ink::custom([] { return argb(Palette::lime); }),
            Ink::custom([] { return argb(Palette::nearBlack); }), TextRole::strong, true);
        m_add->setObjectName(QStringLiteral("addAssetButton"));
        connect(m_edit, &QLineEdit::returnPressed, m_add, &QAbstractButton::click);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            padded(column(Gap::md, {text(QStringLiteral("Add Asset to Monitor"), TextRole::heading),
                                    sidewaysStrip(row(Gap::xs, chips)),
                                    row(Gap::sm, {m_iconBox, fill(m_edit)}), m_message, m_add}),
                   Insets::all(Gap::xl)));
        select(selected, true);
    }

private:
    void select(AssetType type, bool force = false)
    {
        if (type == m_selected && !force) {
            refreshChips();
            return;
        }
        m_selected = type;
        m_edit->setPlaceholderText(hintFor(type));
        m_edit->setAccessibleName(hintFor(type));
        m_edit->setInputMethodHints(type == AssetType::email   ? Qt::ImhEmailCharactersOnly
                                    : type == AssetType::phone ? Qt::ImhDialableCharactersOnly
                                                               : Qt::ImhNone);
        clear(m_iconBox->layout());
        m_iconBox->layout()->addWidget(icon(fieldIcon(type), IconSize::medium, Ink::muted));
        refreshChips();
    }

    void refreshChips()
    {
        for (const auto &[type, chip] : std::as_const(m_chips))
            chip->setChecked(type == m_selected);
    }

    void submit()
    {
        const QString value = m_edit->text();
        if (value.isEmpty() || !m_provider)
            return;
        startDetached(add(QPointer<AddAssetSheet>(this), m_provider, m_selected, value),
                      "DarkWebScreen.addAsset");
    }

    static QCoro::Task<> add(QPointer<AddAssetSheet> self, QPointer<DarkWebProvider> provider, AssetType type,
                             QString value)
    {
        if (!provider)
            co_return;
        const bool added = co_await provider->addAsset(type, value);
        if (!self || !provider)
            co_return;
        if (added) {
            if (auto *navigator = Navigator::of(self))
                navigator->pop();
            co_return;
        }
        clear(self->m_message->layout());
        if (provider->error())
            self->m_message->layout()->addWidget(text(*provider->error(), TextRole::label, Ink::danger));
    }

    QPointer<DarkWebProvider> m_provider;
    AssetType m_selected;
    QList<std::pair<AssetType, TintButton *>> m_chips;
    QLineEdit *m_edit = nullptr;
    QWidget *m_iconBox = nullptr;
    QWidget *m_message = nullptr;
    TintButton *m_add = nullptr;
};

QWidget *detailLine(const QString &iconName, const QString &label, const QString &value,
                    Ink ink = Ink::normal)
{
    return row(Gap::md, {iconTile(iconName, ink.colour(), IconSize::medium),
                         fill(column(Gap::none, {text(label, TextRole::caption, Ink::muted),
                                                 text(value, TextRole::strong, ink)}))});
}

} // namespace

DarkWebScreen::DarkWebScreen(DarkWebProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("DarkWebScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search breaches...");
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Re-check monitored emails"),
        [this] {
            act(
                m_provider, [](DarkWebProvider &p) -> QCoro::Task<> { co_await p.refreshAssets(); },
                "DarkWebProvider.refreshAssets");
        },
        IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("darkWebRefresh"));
    options.actions = {refreshButton};
    QWidget *fab = floatingButton(QStringLiteral("add_circle"), QStringLiteral("Add Asset"),
                                  [this] { showAddAssetSheet(); });
    fab->setObjectName(QStringLiteral("darkWebAddAsset"));
    options.floatingActionButton = fab;
    setUpTabs(QStringLiteral("Dark Web Monitor"),
              {{QStringLiteral("Email"), QStringLiteral("global")},
               {QStringLiteral("Password"), QStringLiteral("magnifer")},
               {QStringLiteral("Alerts"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Stats"), QStringLiteral("history")}},
              true, std::move(options));

    QPointer<DarkWebProvider> holder(&m_provider);
    Column &email = tab(0);
    email.add(column(Gap::xxs,
                     {text(QStringLiteral("Check Email Breaches"), TextRole::heading),
                      text(QStringLiteral("Check if your email has been compromised in known data breaches."),
                           TextRole::small, Ink::muted)}));
    m_emailInput = new EmailCheckInput([this](const QString &address) {
        act(
            m_provider, [address](DarkWebProvider &p) -> QCoro::Task<> { co_await p.checkEmail(address); },
            "DarkWebProvider.checkEmail");
    });
    email.add(card(m_emailInput, Gap::lg));
    m_emailResults = column(Gap::md, {});
    email.add(m_emailResults);
    email.addStretch();

    Column &password = tab(1);
    password.add(column(
        Gap::xxs, {text(QStringLiteral("Check Password Breaches"), TextRole::heading),
                   text(QStringLiteral(
                            "Check if your password has appeared in a known data breach. Your password never "
                            "leaves your device."),
                        TextRole::small, Ink::muted)}));
    m_passwordInput = new PasswordCheckInput([this](const QString &typed) {
        act(
            m_provider, [typed](DarkWebProvider &p) -> QCoro::Task<> { co_await p.checkPassword(typed); },
            "DarkWebProvider.checkPassword");
    });
    password.add(card(m_passwordInput, Gap::lg));
    m_passwordResults = column(Gap::md, {});
    password.add(m_passwordResults);
    QList<Item> steps{headingLine(QStringLiteral("shield_check"), QStringLiteral("How It Works"))};
    const char *const lines[] = {"Your password is turned into a one-way code on your device",
                                 "Only the first 5 characters of that code are sent to the server",
                                 "We send back possible matches for your device to check",
                                 "Your full password never leaves your device"};
    for (int i = 0; i < 4; ++i)
        steps << row(Gap::sm, {aligned(text(QStringLiteral("%1.").arg(i + 1), TextRole::strong, Ink::accent),
                                       Qt::AlignTop),
                               fill(text(QString::fromUtf8(lines[i]), TextRole::small, Ink::muted))});
    password.add(card(column(Gap::sm, steps), Gap::lg));
    password.addStretch();

    watch(m_provider);
    refresh();
    startProvider(m_provider, &DarkWebProvider::init, "DarkWebProvider.init");
}

QWidget *DarkWebScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("DarkWebScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new DarkWebScreen(registry.get<DarkWebProvider>());
                                 });
}

void DarkWebScreen::render()
{
    renderEmail();
    renderPassword();
    renderAlerts(tab(2));
    renderStats(tab(3));
}

void DarkWebScreen::renderEmail()
{
    m_emailInput->setBusy(m_provider.isCheckingEmail());
    QList<Item> items;
    // The failures of this tab's work: checks, adds, removals and re-checks (the alerts and the
    // password check tell theirs on their own tabs).
    if (const auto &failure = m_provider.error();
        failure && !failure->startsWith(QLatin1String("Failed to refresh alerts")) &&
        !failure->startsWith(QLatin1String("Failed to check password")))
        items << text(*failure, TextRole::label, Ink::danger);
    if (const auto &result = m_provider.lastEmailResult()) {
        items << breachCheckResultCard(*result);
        if (!result->breaches.isEmpty()) {
            items << text(QStringLiteral("Breaches Found"), TextRole::title);
            for (const BreachInfo &breach : result->breaches)
                items << breachInfoCard(breach, [this, breach] { showBreachDetails(breach); });
        }
    }
    QWidget *add = linkButton(QStringLiteral("Add"), [this] { showAddAssetSheet(); });
    add->setObjectName(QStringLiteral("addMonitoredEmail"));
    items << row(Gap::sm, {fill(text(QStringLiteral("Monitored Emails"), TextRole::title)), add});
    QList<MonitoredAsset> emails;
    for (const MonitoredAsset &asset : m_provider.assets())
        if (asset.type == AssetType::email)
            emails << asset;
    items << assetList(emails);
    refillBox(m_emailResults, column(Gap::md, items));
}

void DarkWebScreen::renderPassword()
{
    m_passwordInput->setBusy(m_provider.isCheckingPassword());
    QList<Item> items;
    if (m_provider.error() && m_provider.error()->startsWith(QLatin1String("Failed to check password")))
        items << text(*m_provider.error(), TextRole::label, Ink::danger);
    if (const auto &result = m_provider.lastPasswordResult())
        items << passwordCheckResultCard(*result);
    refillBox(m_passwordResults, column(Gap::md, items));
}

void DarkWebScreen::renderAlerts(Column &column)
{
    column.clear();
    const QList<BreachAlert> alerts = m_provider.alerts();
    if (alerts.isEmpty()) {
        auto *view = new StateView;
        if (m_provider.isLoading())
            view->showLoading(QStringLiteral("Loading alerts..."));
        else if (m_provider.error() &&
                 m_provider.error()->startsWith(QLatin1String("Failed to refresh alerts")))
            view->showError(*m_provider.error(), [this] {
                act(
                    m_provider, [](DarkWebProvider &p) -> QCoro::Task<> { co_await p.refreshAlerts(); },
                    "DarkWebProvider.refreshAlerts");
            });
        else
            view->showEmpty(QStringLiteral("bell"), QStringLiteral("No breach alerts"),
                            QStringLiteral("Add assets to monitor for breaches"));
        column.add(view);
        column.addStretch();
        return;
    }
    QList<Item> header{fill(text(QStringLiteral("%1 alert%2")
                                     .arg(alerts.size())
                                     .arg(alerts.size() > 1 ? QStringLiteral("s") : QString()),
                                 TextRole::title))};
    if (!m_provider.unreadAlerts().isEmpty()) {
        QWidget *markAll =
            linkButton(QStringLiteral("Mark all read"), [this] { m_provider.markAllAlertsAsRead(); });
        markAll->setObjectName(QStringLiteral("markAllRead"));
        header << markAll;
    }
    column.add(row(Gap::sm, header));
    const QDateTime now = Clock::instance().now();
    for (const BreachAlert &alert : alerts) {
        const QString id = alert.id;
        const BreachInfo breach = alert.breach;
        column.add(breachAlertCard(
            alert, now,
            [this, id, breach] {
                m_provider.markAlertAsRead(id);
                showBreachDetails(breach);
            },
            [this, id] { m_provider.markAlertAsRead(id); }));
    }
    column.addStretch();
}

void DarkWebScreen::renderStats(Column &column)
{
    column.clear();
    column.add(darkWebStatsCard(m_provider.stats()));
    if (const auto &sync = m_provider.syncError())
        column.add(text(*sync, TextRole::label, Ink::danger));
    column.add(text(QStringLiteral("Monitored Assets"), TextRole::title));
    const QList<MonitoredAsset> assets = m_provider.assets();
    if (assets.isEmpty()) {
        column.add(card(
            row(Gap::md, {iconTile(QStringLiteral("add_circle"), AppColors::accentInk()),
                          fill(kav::app::column(
                              Gap::xxs, {text(QStringLiteral("No assets being monitored"), TextRole::title),
                                         text(QStringLiteral("Add emails and other assets to monitor"),
                                              TextRole::small, Ink::muted)}))}),
            Gap::lg, [this] { showAddAssetSheet(); }));
    } else {
        column.add(assetList(assets));
    }
    column.addStretch();
}

QWidget *DarkWebScreen::assetList(const QList<MonitoredAsset> &assets)
{
    if (assets.isEmpty())
        return card(text(QStringLiteral("No assets in this category"), TextRole::small, Ink::muted), Gap::lg);
    QList<Item> cards;
    const QDateTime now = Clock::instance().now();
    for (const MonitoredAsset &asset : assets) {
        const QString id = asset.id;
        cards << monitoredAssetCard(
            asset, now, [this, asset] { openAssetBreaches(asset); },
            [this, id] { m_provider.toggleMonitoring(id); }, [this, asset] { confirmRemoval(asset); });
    }
    return column(Gap::sm, cards);
}

void DarkWebScreen::openAssetBreaches(const MonitoredAsset &asset)
{
    const auto result = m_provider.getCheckResult(asset.value);
    if (result && !result->breaches.isEmpty())
        showAssetBreaches(asset, result->breaches);
}

QStringList DarkWebScreen::recommendations(const BreachInfo &breach)
{
    QStringList list{QStringLiteral("Change your password for ") + breach.domain};
    auto any = [&breach](const char *word) {
        return std::any_of(
            breach.dataClasses.begin(), breach.dataClasses.end(),
            [word](const QString &dataClass) { return dataClass.toLower().contains(QLatin1String(word)); });
    };
    if (any("password"))
        list << QStringLiteral("Update passwords on other sites using the same password");
    if (any("email"))
        list << QStringLiteral("Be alert for phishing emails targeting this address");
    list << QStringLiteral("Enable two-factor authentication if available");
    return list;
}

void DarkWebScreen::showBreachDetails(const BreachInfo &breach)
{
    Column content(Gap::md, {}, false);
    content.add(
        row(Gap::md,
            {iconTile(QStringLiteral("danger_triangle"), AppColors::errorInk()),
             fill(column(Gap::none,
                         {text(breach.name.isEmpty() ? QStringLiteral("?") : breach.name, TextRole::heading),
                          text(breach.domain, TextRole::small, Ink::muted, Wrap::oneLine)}))}));
    if (breach.breachDate)
        content.add(detailLine(QStringLiteral("calendar"), QStringLiteral("Breach Date"),
                               darkweb::breachDateText(breach.breachDate->date())));
    if (breach.pwnCount)
        content.add(detailLine(QStringLiteral("users_group_two_rounded"), QStringLiteral("Accounts Affected"),
                               darkweb::compactCount(*breach.pwnCount)));
    if (breach.isVerified)
        content.add(detailLine(QStringLiteral("verified_check"), QStringLiteral("Status"),
                               QStringLiteral("Verified Breach")));
    if (breach.isSensitive)
        content.add(detailLine(QStringLiteral("danger_triangle"), QStringLiteral("Sensitivity"),
                               QStringLiteral("Contains Sensitive Data"), Ink::secondary));
    if (breach.description && !breach.description->isEmpty()) {
        content.add(text(QStringLiteral("About This Breach"), TextRole::title));
        content.add(text(*breach.description, TextRole::small, Ink::muted));
    }
    if (!breach.dataClasses.isEmpty()) {
        content.add(text(QStringLiteral("Exposed Data Types"), TextRole::title));
        QList<Item> tags;
        for (const QString &dataClass : breach.dataClasses)
            tags << dataClassTag(dataClass);
        tags << stretch();
        content.add(sidewaysStrip(row(Gap::xs, tags)));
    }
    QList<Item> advice{headingLine(QStringLiteral("lightbulb_bolt"), QStringLiteral("Recommended Actions"))};
    for (const QString &line : recommendations(breach))
        advice << row(Gap::sm, {aligned(icon(QStringLiteral("check_circle"), IconSize::small, Ink::accent),
                                        Qt::AlignTop),
                                fill(text(line, TextRole::small))});
    content.add(card(column(Gap::sm, advice), Gap::lg, {}, AppColors::withAlpha(AppColors::accentInk(), 18)));
    content.addStretch();
    QWidget *sheet = padded(content.widget(), Insets::all(Gap::lg));
    sheet->setObjectName(QStringLiteral("breachDetailsSheet"));
    startDetached(
        [](QPointer<DarkWebScreen> self, QWidget *body) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, body, 0.7, QStringLiteral("breach_details"));
            else
                delete body;
        }(QPointer<DarkWebScreen>(this), sheet),
        "DarkWebScreen.showBreachDetails");
}

void DarkWebScreen::showAssetBreaches(const MonitoredAsset &asset, const QList<BreachInfo> &breaches)
{
    Column content(Gap::md, {}, false);
    content.add(
        row(Gap::md, {iconTile(QStringLiteral("danger_triangle"), AppColors::errorInk()),
                      fill(column(Gap::none, {text(QStringLiteral("Breaches for ") + asset.displayValue(),
                                                   TextRole::title, Ink::normal, Wrap::oneLine),
                                              text(QStringLiteral("%1 breaches found").arg(breaches.size()),
                                                   TextRole::small, Ink::muted)}))}));
    QPointer<DarkWebScreen> self(this);
    for (const BreachInfo &breach : breaches)
        content.add(breachInfoCard(breach, [self, breach, holder = content.content()] {
            if (auto *navigator = Navigator::of(holder))
                navigator->pop();
            if (self)
                self->showBreachDetails(breach);
        }));
    content.addStretch();
    QWidget *sheet = padded(content.widget(), Insets::all(Gap::lg));
    sheet->setObjectName(QStringLiteral("assetBreachesSheet"));
    startDetached(
        [](QPointer<DarkWebScreen> screen, QWidget *body) -> QCoro::Task<> {
            if (screen)
                co_await showAppSheet(screen, body, 0.6, QStringLiteral("asset_breaches"));
            else
                delete body;
        }(self, sheet),
        "DarkWebScreen.showAssetBreaches");
}

void DarkWebScreen::showAddAssetSheet(AssetType preselected)
{
    auto *sheet = new AddAssetSheet(m_provider, preselected);
    startDetached(
        [](QPointer<DarkWebScreen> self, QWidget *body) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, body, std::nullopt, QStringLiteral("add_darkweb_asset"));
            else
                delete body;
        }(QPointer<DarkWebScreen>(this), sheet),
        "DarkWebScreen.showAddAssetSheet");
}

void DarkWebScreen::confirmRemoval(const MonitoredAsset &asset)
{
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Remove Asset");
    args.message = QStringLiteral("Stop monitoring ") + asset.displayValue() + QStringLiteral("?");
    args.confirmLabel = QStringLiteral("Remove");
    const QString id = asset.id;
    startDetached(
        [](QPointer<DarkWebScreen> self, ConfirmSheetArgs sheetArgs, QString assetId) -> QCoro::Task<> {
            if (!self)
                co_return;
            const bool confirmed = co_await showConfirmSheet(self, std::move(sheetArgs));
            if (!confirmed || !self)
                co_return;
            self->act(
                self->m_provider,
                [assetId](DarkWebProvider &p) -> QCoro::Task<> { co_await p.removeAsset(assetId); },
                "DarkWebProvider.removeAsset");
        }(QPointer<DarkWebScreen>(this), std::move(args), id),
        "DarkWebScreen.confirmRemoval");
}

} // namespace kav::app
