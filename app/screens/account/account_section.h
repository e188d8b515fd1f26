#pragma once
// Where the account meets the rest of the application: the settings hub's Account section (sign in,
// or the signed-in e-mail, "Account security" and "Sign out"), the two account pages, and sign-in
// from a link handed to the home shell.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class AccountProvider;
class HomeScreen;
class SettingsScreen;

// The Account section of the settings hub; it finds the account provider of the root it is shown in.
QWidget *accountSettingsSection(SettingsScreen &hub);

// The section itself, over `account`.
class AccountSection : public QWidget {
    Q_OBJECT
public:
    explicit AccountSection(AccountProvider &account, QWidget *parent = nullptr);
    // The tiles' titles, top to bottom.
    QStringList tileTitles() const;

private:
    void rebuild();
    QCoro::Task<> signOut();

    AccountProvider &m_account;
    QWidget *m_tiles = nullptr;
    bool m_signedIn = false;
    bool m_built = false;
};

QWidget *createLoginPage();
QWidget *createAccountSecurityPage();

// A sign-in code from a link: signs in at once after a link request made on this device; otherwise
// the account the link belongs to is shown and the sign-in happens only when the user confirms it.
// True: signed in; false: the link failed; none: nothing to report (declined, or already signed in).
QCoro::Task<std::optional<bool>> signInFromMagicLink(HomeScreen &home, QString code);

} // namespace kav::app
