#pragma once
// The page on which the user signs in to the optional account: by an e-mail sign-in link or the code
// from it (the default), by password with the authenticator code when the account asks for one, by
// passkey (shown when a security key answers), or with Google (which says plainly that it cannot work
// here). The page holds only its form; the account provider holds busy, error and the two-factor
// request. Leaving it at any time is fine: everything else works without an account.
#include "presentation/kit/feature_screen.h"

#include <QPointer>
#include <QString>

namespace kav::app {

class AccountProvider;
class FormField;
class TintButton;

class LoginScreen : public FeatureScreen {
    Q_OBJECT
public:
    enum class Mode { magic, password };

    explicit LoginScreen(AccountProvider &account, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    bool linkSent() const { return m_linkSent; }
    bool codeEntry() const { return m_codeEntry; }
    FormField *emailField() const { return m_email; }
    FormField *passwordField() const { return m_password; }
    FormField *codeField() const { return m_code; }
    FormField *totpField() const { return m_totp; }
    TintButton *primaryButton() const { return m_primary; }
    QWidget *passkeyButton() const { return m_passkey; }
    QWidget *errorBanner() const { return m_banner; }
    QString bannerText() const;

    void switchMode(Mode mode);

protected:
    void render() override;

private:
    QCoro::Task<> start();
    void runPrimary();
    void requestLink();
    void signIn(std::function<QCoro::Task<bool>(AccountProvider &)> attempt);
    void dismiss(bool signedIn);
    void openLegal(bool terms);

    AccountProvider &m_account;
    Mode m_mode = Mode::magic;
    bool m_linkSent = false;
    bool m_codeEntry = false;
    bool m_passkeyAvailable = false;
    bool m_emailTyped = false;

    FormField *m_email = nullptr;
    FormField *m_password = nullptr;
    FormField *m_code = nullptr;
    FormField *m_totp = nullptr;
    QWidget *m_passwordRow = nullptr;
    QWidget *m_sentNote = nullptr;
    QWidget *m_codeLink = nullptr;
    TintButton *m_primary = nullptr;
    QWidget *m_switch = nullptr;
    QWidget *m_google = nullptr;
    QWidget *m_passkey = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_bannerText = nullptr;
    QWidget *m_skip = nullptr;
    QWidget *m_sentNoteBox = nullptr;
};

} // namespace kav::app
