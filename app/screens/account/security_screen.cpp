#include "screens/account/security_screen.h"

#include "core/async.h"
#include "presentation/kit/form.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "providers/account_provider.h"
#include "services/tallix/passkey_webauthn_service.h"

#include <QLineEdit>
#include <QLocale>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace kav::app {

namespace {

QString shortDate(const QDateTime &when)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(when.date(), QStringLiteral("MMM d, yyyy"));
}

// A sheet with a title, an optional explainer and one text field; the trimmed text when confirmed.
QCoro::Task<std::optional<QString>> promptForName(const QWidget *context, QString title, QString confirmLabel,
                                                  QString hint, QString initial, bool destructive,
                                                  QString explainer)
{
    auto *field = new FormField(title, hint);
    field->setValue(initial);
    if (destructive)
        field->edit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    auto entered = std::make_shared<QString>(initial);
    QObject::connect(field->edit(), &QLineEdit::textChanged, field,
                     [entered](const QString &text) { *entered = text; });
    QList<Item> items;
    if (!explainer.isEmpty())
        items << text(explainer, TextRole::small, Ink::muted);
    items << field;
    ConfirmSheetArgs args;
    args.title = title;
    args.bodyWidget = column(Gap::md, items);
    args.confirmLabel = confirmLabel;
    args.destructive = destructive;
    const bool confirmed = co_await showConfirmSheet(context, args);
    if (!confirmed)
        co_return std::nullopt;
    co_return entered->trimmed();
}

} // namespace

SecurityScreen::SecurityScreen(AccountProvider &account, QWidget *parent)
    : FeatureScreen(QStringLiteral("SecurityScreen"), parent), m_account(account)
{
    Column &page = setUpPage(QStringLiteral("Account security"), {}, Gap::lg);
    page.add(column(Gap::xs,
                    {text(QStringLiteral("Passkeys"), TextRole::heading),
                     text(QStringLiteral("Sign in with Face ID, fingerprint, or your device PIN \u2014 no "
                                         "password to phish or leak."),
                          TextRole::small, Ink::muted)}));
    m_view = new StateView;
    m_view->setObjectName(QStringLiteral("passkeyState"));
    m_view->showLoading();
    page.add(card(m_view));
    m_add = new TintButton(QStringLiteral("Add a passkey"), QStringLiteral("add_circle"), Ink::accent, true,
                           [this] { startDetached(addPasskey(), "SecurityScreen.addPasskey"); });
    m_add->setObjectName(QStringLiteral("addPasskeyButton"));
    page.add(m_add);
    m_unsupported =
        text(QStringLiteral("This device does not support passkeys."), TextRole::small, Ink::muted);
    page.add(m_unsupported);
    page.add(text(QStringLiteral("Danger zone"), TextRole::heading, Ink::danger));
    GlassCard *danger =
        card(row(Gap::md,
                 {icon(QStringLiteral("trash_bin_trash"), IconSize::medium, Ink::danger),
                  fill(column(Gap::xxs, {text(QStringLiteral("Delete account"), TextRole::title, Ink::danger),
                                         text(QStringLiteral("Permanently delete your account "
                                                             "and all its data"),
                                              TextRole::small, Ink::muted)}))}),
             Gap::lg, [this] {
                 if (!m_working)
                     startDetached(deleteAccount(), "SecurityScreen.deleteAccount");
             });
    danger->setObjectName(QStringLiteral("deleteAccountEntry"));
    danger->setAccessibleName(QStringLiteral("Delete account"));
    m_deleteEntry = danger;
    page.add(danger);
    page.addStretch();

    refresh();
    QPointer<SecurityScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->reload(), "SecurityScreen.reload");
    });
}

QList<PasskeyInfo> SecurityScreen::sortedNewestFirst(QList<PasskeyInfo> passkeys)
{
    std::stable_sort(passkeys.begin(), passkeys.end(), [](const PasskeyInfo &a, const PasskeyInfo &b) {
        if (a.createdAt && b.createdAt)
            return *a.createdAt > *b.createdAt;
        return a.createdAt.has_value() && !b.createdAt.has_value();
    });
    return passkeys;
}

QString SecurityScreen::datesLine(const PasskeyInfo &passkey)
{
    QStringList parts;
    if (passkey.createdAt)
        parts << QStringLiteral("Added ") + shortDate(*passkey.createdAt);
    parts << (passkey.lastUsedAt ? QStringLiteral("last used ") + shortDate(*passkey.lastUsedAt)
                                 : QStringLiteral("never used"));
    QString line = parts.join(QStringLiteral(" \u00b7 "));
    if (passkey.backupState)
        line += QStringLiteral(" \u00b7 synced");
    return line;
}

QString SecurityScreen::deleteMessage(const PasskeyInfo &passkey, const QList<PasskeyInfo> &list)
{
    const qsizetype count = list.size();
    const bool mostRecent = count > 1 && list.first().id == passkey.id;
    QString message = QStringLiteral("This removes \"") + passkey.name +
                      QStringLiteral("\" from your account \u2014 it can no longer be used to sign in.");
    if (count <= 1)
        message +=
            QStringLiteral("\n\nThis is your LAST passkey; after deleting it you can still sign in by email "
                           "link or password.");
    if (mostRecent)
        message +=
            QStringLiteral("\n\nThis is your MOST RECENT passkey. If the others are older duplicates from "
                           "this same device, this is the one that still works \u2014 consider deleting the "
                           "older ones instead.");
    message +=
        QStringLiteral("\n\nYou may also want to remove it from your device's password manager (iCloud "
                       "Keychain / Google Password Manager).");
    return message;
}

QString SecurityScreen::loadErrorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthenticationException &) {
        return QStringLiteral("Your session expired. Please sign in again to manage passkeys.");
    } catch (const NetworkException &) {
        return QStringLiteral("Couldn't reach Tallix. Check your connection and try again.");
    } catch (const ServerException &) {
        return QStringLiteral("Tallix couldn\u2019t load your passkeys right now. Please try again.");
    } catch (...) {
    }
    return QStringLiteral("Could not load your passkeys.");
}

QCoro::Task<> SecurityScreen::reload()
{
    const int generation = ++m_generation;
    QPointer<SecurityScreen> self(this);
    QPointer<AccountProvider> account(&m_account);
    bool available = false;
    try {
        available = co_await m_account.isPasskeyAvailable();
    } catch (...) {
    }
    if (!self || !account)
        co_return;
    std::optional<QList<PasskeyInfo>> list;
    std::optional<QString> error;
    try {
        list = sortedNewestFirst(co_await m_account.listPasskeys());
    } catch (...) {
        error = loadErrorText(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    m_available = available;
    if (list)
        m_passkeys = list;
    else if (!m_passkeys)
        m_passkeys = QList<PasskeyInfo>{};
    m_loadError = error;
    refresh();
}

QWidget *SecurityScreen::passkeyRow(const PasskeyInfo &passkey, bool mostRecent)
{
    QList<Item> title{fill(text(passkey.name, TextRole::strong, Ink::normal, Wrap::oneLine))};
    if (mostRecent)
        title << badge(QStringLiteral("MOST RECENT"), AppColors::accentInk());
    const PasskeyInfo copy = passkey;
    QWidget *menu = iconButton(QStringLiteral("menu_dots"),
                               QStringLiteral("Passkey actions for ") + passkey.name, [this, copy] {
                                   if (m_working)
                                       return;
                                   QMenu menu(this);
                                   QAction *rename = menu.addAction(QStringLiteral("Rename"));
                                   QAction *remove = menu.addAction(QStringLiteral("Delete"));
                                   QAction *chosen = menu.exec(QCursor::pos());
                                   if (chosen == rename)
                                       startDetached(renamePasskey(copy), "SecurityScreen.renamePasskey");
                                   else if (chosen == remove)
                                       startDetached(deletePasskey(copy), "SecurityScreen.deletePasskey");
                               });
    menu->setEnabled(!m_working);
    return row(
        Gap::md,
        {icon(QStringLiteral("key_minimalistic"), IconSize::medium, Ink::accent),
         fill(column(Gap::xxs, {row(Gap::sm, title), text(datesLine(passkey), TextRole::label, Ink::muted)})),
         menu});
}

void SecurityScreen::render()
{
    if (m_loadError) {
        m_view->showError(*m_loadError,
                          StateView::Action{QStringLiteral("Try again"),
                                            [this] { startDetached(reload(), "SecurityScreen.reload"); },
                                            true});
    } else if (!m_passkeys) {
        m_view->showLoading();
    } else if (m_passkeys->isEmpty()) {
        m_view->showEmpty(QStringLiteral("shield_keyhole"), QStringLiteral("No passkeys"),
                          QStringLiteral("No passkeys yet. Add one to sign in without a password."));
    } else {
        QList<Item> rows;
        for (qsizetype i = 0; i < m_passkeys->size(); ++i)
            rows << passkeyRow(m_passkeys->at(i), i == 0 && m_passkeys->size() > 1);
        m_view->showContent(column(Gap::lg, rows));
    }
    m_add->setEnabled(m_available && !m_working);
    m_unsupported->setVisible(!m_available);
    m_deleteEntry->setEnabled(!m_working);
}

void SecurityScreen::snack(const QString &text)
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->hideCurrentSnackBar();
        navigator->showSnackBar(text);
    }
}

QCoro::Task<> SecurityScreen::addPasskey()
{
    QPointer<SecurityScreen> self(this);
    const QString explainer =
        QStringLiteral(
            "Your device will ask for Face ID, fingerprint, or your device PIN. The passkey only works for "
            "your account on ") +
        PasskeyWebAuthnService::defaultRelyingPartyId() + u'.';
    auto prompt = promptForName(this, QStringLiteral("Add a passkey"), QStringLiteral("Create passkey"),
                                QStringLiteral("e.g. iPhone Face ID"), QString(), false, explainer);
    const std::optional<QString> name = co_await prompt;
    if (!name || !self)
        co_return;
    m_working = true;
    refresh();
    const QString label = name->isEmpty() ? QStringLiteral("Kavandor passkey") : *name;
    const bool added = co_await m_account.registerPasskey(label);
    if (!self)
        co_return;
    m_working = false;
    snack(added ? QStringLiteral("Passkey added.")
                : m_account.error().value_or(QStringLiteral("Could not add the passkey.")));
    co_await reload();
}

QCoro::Task<> SecurityScreen::renamePasskey(PasskeyInfo passkey)
{
    QPointer<SecurityScreen> self(this);
    auto prompt = promptForName(this, QStringLiteral("Rename passkey"), QStringLiteral("Save"),
                                QStringLiteral("Passkey name"), passkey.name, false, QString());
    const std::optional<QString> name = co_await prompt;
    if (!name || name->isEmpty() || !self)
        co_return;
    m_working = true;
    refresh();
    QString result = QStringLiteral("Passkey renamed.");
    try {
        co_await m_account.renamePasskey(passkey.id, *name);
    } catch (...) {
        result = QStringLiteral("Could not rename the passkey.");
    }
    if (!self)
        co_return;
    snack(result);
    m_working = false;
    co_await reload();
}

QCoro::Task<> SecurityScreen::deletePasskey(PasskeyInfo passkey)
{
    QPointer<SecurityScreen> self(this);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Delete passkey");
    args.message = deleteMessage(passkey, m_passkeys.value_or(QList<PasskeyInfo>{}));
    args.confirmLabel = QStringLiteral("Delete passkey");
    auto sheet = showConfirmSheet(this, args);
    const bool confirmed = co_await sheet;
    if (!confirmed || !self)
        co_return;
    m_working = true;
    refresh();
    QString result = QStringLiteral("Passkey deleted.");
    try {
        co_await m_account.deletePasskey(passkey.id);
    } catch (...) {
        result = QStringLiteral("Could not delete the passkey.");
    }
    if (!self)
        co_return;
    snack(result);
    m_working = false;
    co_await reload();
}

QCoro::Task<> SecurityScreen::deleteAccount()
{
    QPointer<SecurityScreen> self(this);
    auto prompt = promptForName(
        this, QStringLiteral("Delete account?"), QStringLiteral("Delete forever"),
        QStringLiteral("Type DELETE to confirm"), QString(), true,
        QStringLiteral(
            "This permanently deletes your account and ALL its data \u2014 your scan history, your "
            "devices and your passkeys \u2014 for BOTH Kavandor and Nexwal, because the two share this "
            "account. This cannot be undone.\n\nType DELETE below to confirm."));
    const std::optional<QString> answer = co_await prompt;
    if (!answer || !self)
        co_return;
    if (answer->trimmed().toUpper() != QLatin1String("DELETE")) {
        snack(QStringLiteral("Account not deleted \u2014 confirmation text did not match."));
        co_return;
    }
    m_working = true;
    refresh();
    QPointer<Navigator> navigator = Navigator::of(this);
    const bool deleted = co_await m_account.deleteAccount();
    if (!self)
        co_return;
    m_working = false;
    refresh();
    if (deleted) {
        snack(QStringLiteral("Your account has been permanently deleted."));
        if (navigator)
            navigator->popUntilFirst();
    } else {
        snack(m_account.error().value_or(QStringLiteral("Could not delete the account.")));
    }
}

} // namespace kav::app
