#include "screens/account/login_screen.h"

#include "presentation/kit/form.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "providers/account_provider.h"
#include "screens/legal/legal_screen.h"
#include "services/tallix/social_auth_service.h"

#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kav::app {

namespace {

constexpr auto kEmailHint = "you@example.com";

// A box whose one child is replaced when its text changes.
QWidget *slot()
{
    return column(Gap::none, {});
}

void refill(QWidget *box, QWidget *child)
{
    clear(box->layout());
    box->layout()->addWidget(child);
}

TintButton *signInButton(const QString &label, const QString &icon, std::function<void()> onTap, bool filled)
{
    auto *button = new TintButton(label, icon, Ink::accent, filled, std::move(onTap));
    button->setAccessibleName(label);
    return button;
}

} // namespace

LoginScreen::LoginScreen(AccountProvider &account, QWidget *parent)
    : FeatureScreen(QStringLiteral("LoginScreen"), parent), m_account(account)
{
    Column &page = setUpPage(QStringLiteral("Account"), {}, Gap::lg);

    page.add(column(
        Gap::sm,
        {aligned(iconTile(QStringLiteral("shield_keyhole"), AppColors::accentInk()), Qt::AlignHCenter),
         centredText(QStringLiteral("Sign in with your Nexwal account"), TextRole::heading),
         centredText(QStringLiteral("Use your Nexwal / Tallix account."), TextRole::small, Ink::muted)}));

    m_google = signInButton(
        QStringLiteral("Continue with Google"), QStringLiteral("global"),
        [this] { signIn([](AccountProvider &a) { return a.loginWithGoogle(); }); }, false);
    m_google->setObjectName(QStringLiteral("google_signin_button"));
    m_passkey = signInButton(
        QStringLiteral("Sign in with a passkey"), QStringLiteral("key_minimalistic"),
        [this] {
            const QString email = m_email->value().trimmed();
            signIn([email](AccountProvider &a) { return a.loginWithPasskey(email); });
        },
        false);
    m_passkey->setObjectName(QStringLiteral("passkey_signin_button"));
    m_passkey->setVisible(false);

    m_email = new FormField(QStringLiteral("Email"), QString::fromLatin1(kEmailHint));
    m_email->setObjectName(QStringLiteral("magic_email_field"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_password = new FormField(QStringLiteral("Password"), QStringLiteral("Your password"));
    m_password->setObjectName(QStringLiteral("pw_password_field"));
    m_password->edit()->setEchoMode(QLineEdit::Password);
    QLineEdit *passwordEdit = m_password->edit();
    QWidget *eye = iconButton(QStringLiteral("eye_closed"), QStringLiteral("Show password"), [passwordEdit] {
        passwordEdit->setEchoMode(passwordEdit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                  : QLineEdit::Password);
    });
    m_passwordRow = row(Gap::sm, {fill(m_password), aligned(eye, Qt::AlignBottom)});
    m_code = new FormField(QStringLiteral("Sign-in code"), QStringLiteral("Paste the code from your email"));
    m_code->setObjectName(QStringLiteral("magic_code_field"));
    m_totp = new FormField(QStringLiteral("Authenticator code"), QStringLiteral("6-digit code"));
    m_totp->setObjectName(QStringLiteral("totp_code_field"));
    m_totp->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_totp->edit()));
    m_totp->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    for (FormField *field : {m_email, m_password, m_code, m_totp}) {
        connect(field->edit(), &QLineEdit::textEdited, this, [this, field] {
            if (field == m_email)
                m_emailTyped = true;
            m_account.clearError();
        });
        connect(field->edit(), &QLineEdit::returnPressed, this, [this] { runPrimary(); });
    }

    m_sentNoteBox = slot();
    m_codeLink = linkButton(QStringLiteral("Can't open the link? Enter the code instead"), [this] {
        m_codeEntry = true;
        refresh();
        m_code->edit()->setFocus();
    });
    m_primary = signInButton(
        QStringLiteral("Email me a sign-in link"), QString(), [this] { runPrimary(); }, true);
    m_primary->setObjectName(QStringLiteral("login_primary_button"));
    m_switch = linkButton(QStringLiteral("Use password instead"),
                          [this] { switchMode(m_mode == Mode::magic ? Mode::password : Mode::magic); });

    page.add(card(
        column(Gap::md,
               {m_google, m_passkey,
                row(Gap::sm, {stretch(), text(QStringLiteral("or"), TextRole::label, Ink::muted), stretch()}),
                m_email, m_passwordRow, m_totp, m_sentNoteBox, m_codeLink, m_code, m_primary,
                aligned(m_switch, Qt::AlignHCenter)})));

    m_bannerText = slot();
    m_banner = card(row(Gap::md, {icon(QStringLiteral("danger_triangle"), IconSize::medium, Ink::danger),
                                  fill(m_bannerText)}),
                    Gap::md, {}, AppColors::withOpacity(AppColors::errorInk(), 0.12));
    m_banner->setObjectName(QStringLiteral("loginErrorBanner"));
    m_banner->setVisible(false);
    page.add(m_banner);

    page.add(column(
        Gap::xs,
        {centredText(
             QStringLiteral("By continuing you agree to the Kavandor Terms of Service and Privacy Policy."),
             TextRole::label, Ink::muted),
         aligned(row(Gap::md, {linkButton(QStringLiteral("Terms of Service"), [this] { openLegal(true); }),
                               linkButton(QStringLiteral("Privacy Policy"), [this] { openLegal(false); })}),
                 Qt::AlignHCenter)}));
    m_skip = linkButton(QStringLiteral("Skip for now"), [this] { dismiss(false); });
    page.add(m_skip, 0, Qt::AlignHCenter);
    page.add(centredText(QStringLiteral("You can keep scanning without an account."), TextRole::label,
                         Ink::muted));
    page.addStretch();

    watch(m_account);
    refresh();
    QPointer<LoginScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->start(), "LoginScreen.start");
    });
}

QCoro::Task<> LoginScreen::start()
{
    QPointer<LoginScreen> self(this);
    QPointer<AccountProvider> account(&m_account);
    try {
        const std::optional<QString> last = co_await m_account.lastLoggedInEmail();
        if (self && last && !last->isEmpty() && !m_emailTyped && m_email->value().isEmpty())
            m_email->setValue(*last);
        if (!self || !account)
            co_return;
        const bool available = co_await m_account.isPasskeyAvailable();
        if (self && available) {
            m_passkeyAvailable = true;
            refresh();
        }
    } catch (...) {
        // No stored e-mail: the field stays empty and the passkey button hidden.
    }
}

QString LoginScreen::bannerText() const
{
    return m_banner->isHidden() ? QString() : m_account.error().value_or(QString());
}

void LoginScreen::render()
{
    const bool busy = m_account.isBusy();
    const bool twoFactor = m_account.requiresTwoFactor();
    const bool magic = m_mode == Mode::magic;

    m_google->setEnabled(!busy);
    m_passkey->setVisible(m_passkeyAvailable);
    m_passkey->setEnabled(!busy);
    m_email->setEnabled(!busy && !(magic && m_linkSent));
    m_passwordRow->setVisible(!magic);
    m_password->setEnabled(!busy);
    m_totp->setVisible(!magic && twoFactor);
    m_totp->setEnabled(!busy);
    m_sentNoteBox->setVisible(magic && m_linkSent);
    if (magic && m_linkSent)
        refill(m_sentNoteBox,
               text(QStringLiteral("Check your email \u2014 we sent a sign-in link to ") +
                        m_email->value().trimmed() +
                        QStringLiteral(".\nOpen it on this device and tap the link to sign in."),
                    TextRole::small, Ink::muted));
    m_codeLink->setVisible(magic && m_linkSent && !m_codeEntry);
    m_codeLink->setEnabled(!busy);
    m_code->setVisible(magic && m_linkSent && m_codeEntry);
    m_code->setEnabled(!busy);

    QString label;
    if (magic)
        label = m_codeEntry ? QStringLiteral("Verify & sign in")
                            : (m_linkSent ? QStringLiteral("Resend link")
                                          : QStringLiteral("Email me a sign-in link"));
    else
        label = twoFactor ? QStringLiteral("Verify & sign in") : QStringLiteral("Sign in");
    m_primary->setText(label);
    m_primary->setAccessibleName(busy ? label + QStringLiteral(" (working)") : label);
    m_primary->setEnabled(!busy);
    m_primary->updateGeometry();

    if (auto *switchButton = qobject_cast<QAbstractButton *>(m_switch)) {
        switchButton->setText(magic ? QStringLiteral("Use password instead")
                                    : QStringLiteral("Email me a code instead"));
        switchButton->setAccessibleName(switchButton->text());
        switchButton->updateGeometry();
    }
    m_switch->setEnabled(!busy);
    m_skip->setEnabled(!busy);

    const std::optional<QString> error = m_account.error();
    m_banner->setVisible(error.has_value());
    if (error)
        refill(m_bannerText, text(*error, TextRole::small, Ink::danger));
}

void LoginScreen::switchMode(Mode mode)
{
    m_mode = mode;
    m_linkSent = false;
    m_codeEntry = false;
    m_code->setValue(QString());
    m_totp->setValue(QString());
    m_account.clearError();
    refresh();
}

void LoginScreen::runPrimary()
{
    if (m_account.isBusy())
        return;
    if (m_mode == Mode::password) {
        const QString email = m_email->value();
        const QString password = m_password->value();
        std::optional<QString> code;
        if (m_account.requiresTwoFactor())
            code = m_totp->value().trimmed();
        signIn([email, password, code](AccountProvider &a) { return a.login(email, password, code); });
    } else if (m_codeEntry) {
        const QString code = m_code->value().trimmed();
        signIn([code](AccountProvider &a) { return a.verifyMagicCode(code); });
    } else {
        requestLink();
    }
}

void LoginScreen::requestLink()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString email = m_email->value();
    QPointer<LoginScreen> self(this);
    auto run = [](QPointer<LoginScreen> self, QString email) -> QCoro::Task<> {
        const bool sent = co_await self->m_account.loginWithMagicLink(email);
        if (self && sent) {
            self->m_linkSent = true;
            self->refresh();
        }
    };
    startDetached(run(self, email), "LoginScreen.requestLink");
}

void LoginScreen::signIn(std::function<QCoro::Task<bool>(AccountProvider &)> attempt)
{
    if (m_account.isBusy())
        return;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QPointer<LoginScreen> self(this);
    auto run = [](QPointer<LoginScreen> self,
                  std::function<QCoro::Task<bool>(AccountProvider &)> attempt) -> QCoro::Task<> {
        const bool signedIn = co_await attempt(self->m_account);
        if (self && signedIn)
            self->dismiss(true);
    };
    startDetached(run(self, std::move(attempt)), "LoginScreen.signIn");
}

void LoginScreen::dismiss(bool signedIn)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (signedIn)
        navigator->showSnackBar(QStringLiteral("Signed in"));
    if (navigator->canPop())
        navigator->pop(QVariant(signedIn));
}

void LoginScreen::openLegal(bool terms)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new LegalScreen(terms ? LegalDoc::terms : LegalDoc::privacy),
                        QStringLiteral("LegalScreen"));
}

} // namespace kav::app
