#include "screens/social_media/social_media_screen.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "providers/provider_registry.h"
#include "providers/social_media_provider.h"
#include "widgets/links/link_cards.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"

#include <QLineEdit>

#include <memory>
#include <stdexcept>

namespace kav::app {

namespace {

QString platformIcon(SocialPlatform platform)
{
    switch (platform) {
    case SocialPlatform::facebook:
        return QStringLiteral("share");
    case SocialPlatform::instagram:
        return QStringLiteral("camera");
    case SocialPlatform::twitter:
        return QStringLiteral("hashtag");
    case SocialPlatform::linkedin:
        return QStringLiteral("user_id");
    case SocialPlatform::tiktok:
    case SocialPlatform::youtube:
        return QStringLiteral("play_circle");
    case SocialPlatform::snapchat:
        return QStringLiteral("camera_minimalistic");
    case SocialPlatform::reddit:
        return QStringLiteral("chat_round");
    case SocialPlatform::whatsapp:
        return QStringLiteral("chat_dots");
    case SocialPlatform::telegram:
        return QStringLiteral("forward");
    }
    return QStringLiteral("share");
}

// The platform's colour as drawn now: a black brand colour takes the text ink, so it shows on the
// dark page too.
Ink platformInk(SocialPlatform platform)
{
    const QColor brand = argb(socialPlatformColor(platform));
    return Ink::custom([brand] { return brand == Qt::black ? surfaceInk() : AppColors::glyphInk(brand); });
}

QColor presenceColour(PresenceStatus status)
{
    switch (status) {
    case PresenceStatus::found:
        return AppColors::accentInk();
    case PresenceStatus::notFound:
        return mutedInk();
    case PresenceStatus::unknown:
        break;
    }
    return argb(Palette::pink);
}

QString presenceIcon(PresenceStatus status)
{
    switch (status) {
    case PresenceStatus::found:
        return QStringLiteral("check_circle");
    case PresenceStatus::notFound:
        return QStringLiteral("close_circle");
    case PresenceStatus::unknown:
        break;
    }
    return QStringLiteral("question_circle");
}

QLineEdit *usernameInput(const QString &objectName)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(QStringLiteral("Username (without @)"));
    field->setAccessibleName(QStringLiteral("Username"));
    field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    field->addAction(QIcon(IconSet::pixmap(QStringLiteral("hashtag"), iconPx(IconSize::small) + Space::xxs,
                                           mutedInk(), 2.0)),
                     QLineEdit::LeadingPosition);
    return field;
}

QWidget *loadingView()
{
    auto *view = new StateView;
    view->showLoading(QStringLiteral("Loading your accounts..."));
    return view;
}

} // namespace

SocialMediaScreen::SocialMediaScreen(SocialMediaProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("SocialMediaScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search accounts...");
    const auto scanAll = [this] {
        Haptics::mediumImpact();
        if (!m_provider.isScanning())
            act(
                m_provider, [](SocialMediaProvider &p) -> QCoro::Task<> { co_await p.scanAllAccounts(); },
                "SocialMediaProvider.scanAllAccounts");
    };
    m_refreshAction = iconButton(QStringLiteral("refresh"), QStringLiteral("Check all accounts"), scanAll);
    m_refreshAction->setObjectName(QStringLiteral("scanAllAccounts"));
    m_stopAction = iconButton(QStringLiteral("stop"), QStringLiteral("Checking accounts"), scanAll);
    m_stopAction->setObjectName(QStringLiteral("scanningAllAccounts"));
    options.actions = {m_refreshAction, m_stopAction};
    m_header = column(Gap::none, {});
    options.header = padded(m_header, {Gap::lg, Gap::none, Gap::lg, Gap::none});
    QWidget *add = floatingButton(QStringLiteral("add_circle"), QStringLiteral("Add Account"),
                                  [this] { openAddSheet(); });
    add->setObjectName(QStringLiteral("addAccountButton"));
    options.floatingActionButton = add;
    setUpTabs(QStringLiteral("Social Media Monitor"),
              {{QStringLiteral("Username"), QStringLiteral("magnifer")},
               {QStringLiteral("Accounts"), QStringLiteral("user_circle")},
               {QStringLiteral("Alerts"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Privacy"), QStringLiteral("shield")},
               {QStringLiteral("Exposure"), QStringLiteral("magnifer")}},
              true, std::move(options));

    Column &usernameTab = tab(0);
    usernameTab.add(card(
        row(Gap::md,
            {aligned(icon(QStringLiteral("global"), IconSize::large, Ink::accent), Qt::AlignTop),
             fill(kav::app::column(
                 Gap::xxs,
                 {text(QStringLiteral("Username Presence"), TextRole::title),
                  text(QStringLiteral(
                           "Check whether a username exists as a public profile across popular platforms. "
                           "This is a real check — each public profile URL is requested live. Platforms that "
                           "block automated checks are shown as \"couldn't check\", never as \"not found\"."),
                       TextRole::small, Ink::muted)}))})));
    m_usernameField = usernameInput(QStringLiteral("usernameScanField"));
    connect(m_usernameField, &QLineEdit::returnPressed, this, &SocialMediaScreen::runUsernameScan);
    m_scanButton = filledButton(
        QStringLiteral("Scan Username"), [this] { runUsernameScan(); }, Ink::fixed(argb(Palette::lime)),
        Ink::fixed(argb(Palette::nearBlack)), TextRole::strong, true);
    m_scanButton->setLeadingIcon(QStringLiteral("magnifer"));
    m_scanButton->setObjectName(QStringLiteral("scanUsernameButton"));
    usernameTab.add(card(kav::app::column(Gap::md, {m_usernameField, m_scanButton})));
    m_usernameResults = column(Gap::md, {});
    usernameTab.add(m_usernameResults);
    usernameTab.addStretch();

    watch(m_provider);
    refresh();
    startProvider(m_provider, &SocialMediaProvider::initialize, "SocialMediaProvider.initialize");
}

SocialMediaScreen::~SocialMediaScreen() = default;

QWidget *SocialMediaScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("SocialMediaScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new SocialMediaScreen(registry.get<SocialMediaProvider>());
                                 });
}

QWidget *SocialMediaScreen::scanButton() const
{
    return m_scanButton;
}

void SocialMediaScreen::runUsernameScan()
{
    const QString name = m_usernameField->text().trimmed();
    if (name.isEmpty())
        return;
    Haptics::mediumImpact();
    act(
        m_provider, [name](SocialMediaProvider &p) -> QCoro::Task<> { co_await p.scanUsername(name); },
        "SocialMediaProvider.scanUsername");
}

void SocialMediaScreen::render()
{
    const bool scanning = m_provider.isScanning();
    const bool stopHadFocus = m_stopAction->hasFocus();
    const bool refreshHadFocus = m_refreshAction->hasFocus();
    setShown(m_refreshAction, !scanning);
    setShown(m_stopAction, scanning);
    if (refreshHadFocus && scanning)
        m_stopAction->setFocus(Qt::OtherFocusReason);
    else if (stopHadFocus && !scanning)
        m_refreshAction->setFocus(Qt::OtherFocusReason);

    renderHeader();
    renderUsernameResults();
    if (m_provider.isLoading()) {
        for (int i = 1; i <= 4; ++i) {
            tab(i).clear();
            tab(i).add(loadingView());
        }
        return;
    }
    renderAccounts(tab(1));
    renderUnavailable(
        tab(2), QStringLiteral("Impersonation Detection"),
        QStringLiteral("Not connected to a live analysis backend, so your accounts have not been scanned "
                       "for impersonation. No result can be shown."));
    renderUnavailable(
        tab(3), QStringLiteral("Privacy Analysis"),
        QStringLiteral("Not connected to a live analysis backend, so no privacy audit has run for your "
                       "accounts. No score can be shown."));
    renderExposure(tab(4));
}

void SocialMediaScreen::renderHeader()
{
    if (m_provider.isLoading()) {
        refillBox(m_header, column(Gap::none, {}));
        return;
    }
    const QColor muted = mutedInk();
    QWidget *status = card(
        row(Gap::md, {aligned(iconTile(QStringLiteral("info_circle"), muted), Qt::AlignTop),
                      fill(column(Gap::xxs, {text(QStringLiteral("Monitoring Not Connected"), TextRole::title,
                                                  Ink::normal, Wrap::oneLine),
                                             text(monitoringStatusText(int(m_provider.accounts().size())),
                                                  TextRole::small, Ink::muted)}))}));
    QList<Item> stats;
    for (const auto &[label, iconName] :
         {std::pair{"Impersonation", "user_block"}, std::pair{"Privacy Score", "shield_check"},
          std::pair{"Exposures", "eye"}})
        stats << fill(
            card(column(Gap::xxs, {aligned(icon(QString::fromLatin1(iconName), IconSize::medium, Ink::muted),
                                           Qt::AlignHCenter),
                                   centredText(QStringLiteral("N/A"), TextRole::title, Ink::muted),
                                   centredText(QString::fromLatin1(label), TextRole::caption, Ink::muted)}),
                 Gap::md));
    refillBox(m_header, column(Gap::md, {status, row(Gap::sm, stats)}));
}

void SocialMediaScreen::renderUsernameResults()
{
    const bool busy = m_provider.isScanningUsername();
    m_scanButton->setText(busy ? QStringLiteral("Scanning…") : QStringLiteral("Scan Username"));
    m_scanButton->setAccessibleName(m_scanButton->text());
    setEnabledKeepingFocus(m_scanButton, !busy, m_usernameField);

    QList<Item> items;
    if (const auto &error = m_provider.usernameScanError()) {
        const QColor coral = argb(Palette::coralRed);
        items << card(row(Gap::md, {aligned(icon(QStringLiteral("danger_triangle"), IconSize::medium,
                                                 Ink::fixed(coral)),
                                            Qt::AlignTop),
                                    fill(text(*error, TextRole::small))}),
                      Gap::lg, {}, AppColors::withOpacity(coral, 0.18));
    }
    const auto &result = m_provider.usernameScanResult();
    if (!result) {
        if (!busy && !m_provider.usernameScanError()) {
            auto *empty = new StateView;
            empty->showEmpty(QStringLiteral("magnifer"), QStringLiteral("No Scan Yet"),
                             QStringLiteral("Enter a username above to check where it exists."));
            items << padded(empty, {Gap::none, Gap::xl, Gap::none, Gap::none});
        }
    } else {
        const bool anyFound = result->foundCount() > 0;
        QWidget *tile = iconTile(anyFound ? QStringLiteral("check_circle") : QStringLiteral("minus_circle"),
                                 anyFound ? AppColors::accentInk() : mutedInk());
        items << card(row(
            Gap::md,
            {tile,
             fill(column(Gap::xxs,
                         {text(result->summaryTitle(), TextRole::title, anyFound ? Ink::accent : Ink::normal),
                          text(result->summarySubtitle(), TextRole::small, Ink::muted, Wrap::oneLine)}))}));
        for (const UsernamePresence &entry : result->sortedForDisplay())
            items << presenceCard(entry);
    }
    refillBox(m_usernameResults, column(Gap::md, items));
}

QWidget *SocialMediaScreen::presenceCard(const UsernamePresence &entry)
{
    const QColor colour = presenceColour(entry.status);
    QList<Item> parts{
        iconTile(presenceIcon(entry.status), colour, IconSize::medium),
        fill(column(Gap::xxs,
                    {text(entry.platform, TextRole::strong, Ink::normal, Wrap::oneLine),
                     text(presenceStatusLine(entry.status), TextRole::label,
                          Ink::custom([status = entry.status] { return presenceColour(status); }))}))};
    std::function<void()> onTap;
    if (entry.status == PresenceStatus::found && openableWebUrl(entry.url)) {
        parts << icon(QStringLiteral("square_arrow_right_up"), IconSize::medium, Ink::accent);
        onTap = [this, url = entry.url] { openProfile(url); };
    }
    GlassCard *presence = card(row(Gap::md, parts), Gap::lg, std::move(onTap));
    presence->setObjectName(QStringLiteral("presence_") + entry.platform);
    return presence;
}

void SocialMediaScreen::openProfile(const QString &url)
{
    act(
        m_provider,
        [url](SocialMediaProvider &) -> QCoro::Task<> {
            if (!co_await SocialMediaProvider::openProfile(url))
                throw std::runtime_error(url.toStdString());
        },
        "SocialMediaScreen.openProfile", QStringLiteral("Couldn't open "));
}

void SocialMediaScreen::renderAccounts(Column &column)
{
    column.clear();
    if (m_provider.savesHeldBack()) {
        auto *notice = new StateView;
        notice->setObjectName(QStringLiteral("accountsNotSaved"));
        notice->showError(
            QStringLiteral("The saved accounts could not be read, so they are left as they are. Accounts "
                           "added or removed now are kept only until Kavandor closes."));
        column.add(notice);
    }
    if (m_provider.accounts().isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("user_circle"), QStringLiteral("No Accounts"),
                         QStringLiteral("Add social media accounts to monitor"));
        column.add(empty);
        return;
    }
    for (const SocialAccount &account : m_provider.accounts())
        column.add(accountCard(account));
    column.addStretch();
}

QWidget *SocialMediaScreen::accountCard(const SocialAccount &account)
{
    const Ink ink = platformInk(account.platform);
    QList<Item> platformLine{
        text(socialPlatformDisplayName(account.platform), TextRole::label, ink, Wrap::oneLine)};
    if (account.isVerified)
        platformLine << icon(QStringLiteral("verified_check"), IconSize::small, ink);
    platformLine << stretch();
    const QString id = account.id;
    QWidget *remove = linkButton(QStringLiteral("Remove"), [this, id] {
        act(
            m_provider, [id](SocialMediaProvider &p) -> QCoro::Task<> { co_await p.removeAccount(id); },
            "SocialMediaProvider.removeAccount");
    });
    remove->setAccessibleName(QStringLiteral("Remove @") + account.username);
    TintButton *scan = filledButton(
        QStringLiteral("Scan"),
        [this, id] {
            act(
                m_provider, [id](SocialMediaProvider &p) -> QCoro::Task<> { co_await p.scanAccount(id); },
                "SocialMediaProvider.scanAccount");
        },
        ink, Ink::fixed(argb(Palette::white)));
    scan->setAccessibleName(QStringLiteral("Scan @") + account.username);
    GlassCard *accountCard =
        card(row(Gap::md, {iconTile(platformIcon(account.platform), ink.colour()),
                           fill(kav::app::column(Gap::xxs, {text(u'@' + account.username, TextRole::strong,
                                                                 Ink::normal, Wrap::oneLine),
                                                            row(Gap::xs, platformLine)})),
                           remove, scan}));
    accountCard->setObjectName(QStringLiteral("account_") + account.id);
    return accountCard;
}

void SocialMediaScreen::renderUnavailable(Column &column, const QString &feature, const QString &reason)
{
    column.clear();
    auto *view = new StateView;
    view->showUnavailable(reason, feature + QStringLiteral(" Unavailable"));
    column.add(view);
}

void SocialMediaScreen::renderExposure(Column &column)
{
    if (!m_provider.exposureCheckRan()) {
        renderUnavailable(
            column, QStringLiteral("Exposure Scan"),
            QStringLiteral("Not connected to a live analysis backend, so your data has not been checked "
                           "for exposure. This is not a \"clean\" result."));
        return;
    }
    column.clear();
    if (m_provider.exposures().isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("shield_check"), QStringLiteral("No Exposures Found"),
                         QStringLiteral("Your accounts were scanned and no data exposure was found"));
        column.add(empty);
        return;
    }
    for (const DataExposure &exposure : m_provider.exposures())
        column.add(card(
            row(Gap::md,
                {iconTile(QStringLiteral("eye"), AppColors::errorInk(), IconSize::medium),
                 fill(kav::app::column(Gap::xxs, {text(exposure.dataType, TextRole::strong),
                                                  text(exposure.source, TextRole::label, Ink::muted)}))})));
    column.addStretch();
}

void SocialMediaScreen::openAddSheet()
{
    m_selectedPlatform = SocialPlatform::twitter;
    QWidget *sheet = buildAddSheet();
    startDetached(
        [](QPointer<SocialMediaScreen> self, QWidget *content) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, content, std::nullopt, QStringLiteral("add_social_account"));
            else
                delete content;
        }(QPointer<SocialMediaScreen>(this), sheet),
        "SocialMediaScreen.openAddSheet");
}

QWidget *SocialMediaScreen::buildAddSheet()
{
    m_sheetChips.clear();
    QList<Item> chips;
    const QList<SocialPlatform> &platforms = socialPlatforms();
    for (int i = 0; i < 6; ++i) {
        const SocialPlatform platform = platforms.at(i);
        TintButton *chip = tintButton(socialPlatformDisplayName(platform), platformIcon(platform),
                                      platformInk(platform), false);
        chip->setCheckable(true);
        chip->setChecked(platform == m_selectedPlatform);
        chip->setObjectName(QStringLiteral("platformChip_") + socialPlatformName(platform));
        connect(chip, &QAbstractButton::clicked, this, [this, platform] {
            m_selectedPlatform = platform;
            for (const auto &[p, button] : std::as_const(m_sheetChips))
                button->setChecked(p == platform);
            if (m_addButton)
                m_addButton->update();
        });
        m_sheetChips.append({platform, chip});
        chips << chip;
    }
    chips << stretch();
    m_sheetField = usernameInput(QStringLiteral("addAccountField"));
    auto sheet = std::make_shared<QPointer<QWidget>>();
    QPointer<SocialMediaScreen> self(this);
    const auto add = [self, sheet] {
        if (!self || !*sheet || self->m_sheetField->text().isEmpty())
            return;
        startDetached(addFromSheet(self, *sheet, self->m_selectedPlatform, self->m_sheetField->text()),
                      "SocialMediaScreen.addAccount");
    };
    TintButton *addButton = filledButton(QStringLiteral("Add Account"), add, Ink::custom([self] {
                                             return self ? argb(socialPlatformColor(self->m_selectedPlatform))
                                                         : argb(Palette::grey);
                                         }),
                                         Ink::fixed(argb(Palette::white)), TextRole::title, true);
    addButton->setObjectName(QStringLiteral("addAccountSubmit"));
    m_addButton = addButton;
    connect(m_sheetField, &QLineEdit::returnPressed, addButton, &QAbstractButton::click);
    QWidget *content = padded(column(Gap::lg, {text(QStringLiteral("Add Social Account"), TextRole::heading),
                                               sidewaysStrip(row(Gap::xs, chips)), m_sheetField, addButton}),
                              {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    content->setObjectName(QStringLiteral("addSocialAccountSheet"));
    *sheet = content;
    return content;
}

QCoro::Task<> SocialMediaScreen::addFromSheet(QPointer<SocialMediaScreen> self, QPointer<QWidget> sheet,
                                              SocialPlatform platform, QString username)
{
    QPointer<SocialMediaProvider> provider(&self->m_provider);
    co_await provider->addAccount(platform, username);
    if (sheet)
        if (Navigator *navigator = Navigator::of(sheet))
            navigator->pop();
    if (self)
        self->requestRender();
}

} // namespace kav::app
