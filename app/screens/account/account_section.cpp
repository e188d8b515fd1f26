#include "screens/account/account_section.h"

#include "presentation/kit/layout.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "providers/account_provider.h"
#include "providers/provider_registry.h"
#include "screens/account/login_screen.h"
#include "screens/account/security_screen.h"
#include "screens/home/home_screen.h"
#include "screens/settings/settings_screen.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QLayout>
#include <QPointer>

namespace kav::app {

namespace {

void pushPage(QWidget *from, QWidget *page, const QString &name)
{
    if (Navigator *navigator = Navigator::of(from))
        navigator->push(page, name);
    else
        delete page;
}

} // namespace

QWidget *createLoginPage()
{
    return new RegistryBoundPage(QStringLiteral("LoginScreen"), [](ProviderRegistry &registry) {
        return new LoginScreen(registry.get<AccountProvider>());
    });
}

QWidget *createAccountSecurityPage()
{
    return new RegistryBoundPage(QStringLiteral("SecurityScreen"), [](ProviderRegistry &registry) {
        return new SecurityScreen(registry.get<AccountProvider>());
    });
}

QWidget *accountSettingsSection(SettingsScreen &)
{
    auto *section = new RegistryBoundPage(QStringLiteral("accountSection"), [](ProviderRegistry &registry) {
        return new AccountSection(registry.get<AccountProvider>());
    });
    section->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return section;
}

AccountSection::AccountSection(AccountProvider &account, QWidget *parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("accountSettingsSection"));
    m_tiles = column(Gap::none, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        row(Gap::sm, {icon(QStringLiteral("shield_keyhole"), IconSize::small, Ink::accent),
                      fill(text(QStringLiteral("Account"), TextRole::strong, Ink::accent, Wrap::oneLine))}));
    layout->addSpacing(Space::md);
    layout->addWidget(new GlassCard(m_tiles, GlassCard::Params{.padding = {}, .margin = {}}));
    layout->addSpacing(Space::xxl);
    connect(&m_account, &AccountProvider::changed, this, &AccountSection::rebuild);
    rebuild();
}

QStringList AccountSection::tileTitles() const
{
    QStringList titles;
    for (const SettingsLinkTile *tile : m_tiles->findChildren<SettingsLinkTile *>())
        titles << tile->title();
    return titles;
}

void AccountSection::rebuild()
{
    const bool signedIn = m_account.isSignedIn();
    if (m_built && signedIn == m_signedIn)
        return;
    m_built = true;
    m_signedIn = signedIn;
    clear(m_tiles->layout());
    if (!signedIn) {
        m_tiles->layout()->addWidget(new SettingsLinkTile(
            QStringLiteral("Sign in / Account"),
            QStringLiteral("Use your Nexwal account to control this device remotely"),
            QStringLiteral("login"),
            [this] { pushPage(this, createLoginPage(), QStringLiteral("LoginScreen")); }));
        return;
    }
    const QString email = m_account.user()->email;
    m_tiles->layout()->addWidget(new SettingsLinkTile(email.isEmpty() ? QStringLiteral("Signed in") : email,
                                                      QStringLiteral("Signed in with your Nexwal account"),
                                                      QStringLiteral("shield_keyhole")));
    m_tiles->layout()->addWidget(new SettingsLinkTile(
        QStringLiteral("Account security"), QStringLiteral("Passkeys, sign-in options & account deletion"),
        QStringLiteral("shield_keyhole"),
        [this] { pushPage(this, createAccountSecurityPage(), QStringLiteral("SecurityScreen")); }));
    m_tiles->layout()->addWidget(new SettingsLinkTile(
        QStringLiteral("Sign out"), QStringLiteral("Sign out of your Nexwal account on this device"),
        QStringLiteral("logout"), [this] { startDetached(signOut(), "AccountSection.signOut"); }, true));
}

QCoro::Task<> AccountSection::signOut()
{
    QPointer<Navigator> navigator = Navigator::of(this);
    QPointer<AccountProvider> account(&m_account);
    auto sheet = showDangerSheet(
        this, QStringLiteral("Sign out"),
        QStringLiteral(
            "You will be signed out of your Nexwal account on this device. Anonymous scanning keeps "
            "working."),
        QStringLiteral("Sign out"));
    const bool confirmed = co_await sheet;
    if (!confirmed || !account)
        co_return;
    co_await account->logout();
    if (navigator)
        navigator->showSnackBar(QStringLiteral("Signed out"));
}

QCoro::Task<std::optional<bool>> signInFromMagicLink(HomeScreen &home, QString code)
{
    QPointer<HomeScreen> shell(&home);
    QPointer<AccountProvider> account(&home.registry().get<AccountProvider>());
    if (account->isSignedIn())
        co_return std::nullopt;
    const bool signedIn = co_await account->signInFromLink(code);
    if (signedIn)
        co_return true;
    if (!account || !shell)
        co_return std::nullopt;
    const std::optional<QString> pending = account->pendingLinkEmail();
    if (!pending)
        co_return false;
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Sign in from this link?");
    args.message =
        QStringLiteral("A sign-in link for ") + *pending +
        QStringLiteral(" was opened, but this device did not ask for one. Sign in only if you requested "
                       "the link yourself.");
    args.confirmLabel = QStringLiteral("Sign in as ") + *pending;
    args.cancelLabel = QStringLiteral("Not me");
    args.destructive = false;
    auto sheet = showConfirmSheet(shell, args);
    const bool confirmed = co_await sheet;
    if (!account)
        co_return std::nullopt;
    if (!confirmed) {
        co_await account->declinePendingLink();
        co_return std::nullopt;
    }
    co_return co_await account->confirmPendingLink();
}

} // namespace kav::app
