// The sign-in page and the account security page over a fake account service: what the forms show
// in each step, the keyboard (Tab through every control, Enter), and render checks in both themes of
// every state.
#include "../../services/tallix/account_fixture.h"
#include "presentation/kit/form.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "providers/account_provider.h"
#include "screens/account/account_section.h"
#include "screens/account/login_screen.h"
#include "screens/account/security_screen.h"
#include "services/tallix/auth_repository.h"

#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace kav::app;
using kav::test::AccountFixture;
using kav::test::await;
using kav::test::FakeResponse;
using kav::test::OnScreen;

namespace {

// A passkey authenticator that is there (a security key answers) but is never asked to sign.
PasskeyWebAuthnService keyPresent(bool available)
{
    PasskeyWebAuthnService::Authenticator authenticator;
    authenticator.isAvailable = [available]() -> QCoro::Task<bool> { co_return available; };
    return PasskeyWebAuthnService(authenticator, QStringLiteral("nexwal.example"));
}

struct Env {
    explicit Env(bool passkeys = true)
        : account(std::make_unique<AuthRepository>(fixture.client(), keyPresent(passkeys)))
    {
        account.onSignedIn = [] {};
    }
    AccountFixture fixture;
    AccountProvider account;
};

QJsonObject passkeyList(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"id", i + 1},
                                {"name", QStringLiteral("Key %1").arg(i + 1)},
                                {"created_at", QStringLiteral("2025-0%1-04T10:00:00Z").arg(i + 1)},
                                {"backup_state", i == 0}});
    return {{"passkeys", list}};
}

void settle()
{
    QTest::qWait(50);
}

} // namespace

class TestAccountScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void magicLinkSteps()
    {
        Env env;
        env.fixture.secure().values.insert(QStringLiteral("last_logged_in_email"),
                                           QStringLiteral("ann@example.com"));
        env.fixture.backend().onSequence(
            "POST", AccountFixture::path("/auth/magic-link/request"),
            {FakeResponse::json(QJsonObject{{"detail", "That address cannot sign in"}}, 400),
             FakeResponse::json(QJsonObject{})});
        LoginScreen screen(env.account);
        screen.show();
        QTRY_COMPARE(screen.emailField()->value(), QStringLiteral("ann@example.com"));
        QTRY_VERIFY(screen.passkeyButton()->isVisibleTo(&screen));

        // A rejected address: the banner shows the service's text and the form stays unsent.
        QTest::mouseClick(screen.primaryButton(), Qt::LeftButton);
        QTRY_COMPARE(screen.bannerText(), QStringLiteral("That address cannot sign in"));
        QVERIFY(!screen.linkSent());
        // Typing takes the banner away.
        QTest::keyClick(screen.emailField()->edit(), Qt::Key_M);
        QTRY_VERIFY(screen.errorBanner()->isHidden());
        screen.emailField()->setValue(QStringLiteral("ann@example.com"));

        QTest::mouseClick(screen.primaryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen.linkSent());
        QTRY_COMPARE(screen.primaryButton()->text(), QStringLiteral("Resend link"));
        QVERIFY(!screen.emailField()->isEnabled());

        // Back to the start through the password form: the e-mail can be edited again.
        screen.switchMode(LoginScreen::Mode::password);
        screen.switchMode(LoginScreen::Mode::magic);
        QTRY_VERIFY(screen.emailField()->isEnabled());
        QCOMPARE(screen.primaryButton()->text(), QStringLiteral("Email me a sign-in link"));
    }

    void passwordWithTwoFactor()
    {
        Env env;
        env.fixture.backend().on(
            "POST", AccountFixture::path("/auth/login"),
            FakeResponse::json(QJsonObject{{"data", QJsonObject{{"requires_2fa", true}}}}));
        LoginScreen screen(env.account);
        screen.show();
        screen.switchMode(LoginScreen::Mode::password);
        QTRY_VERIFY(screen.passwordField()->isVisibleTo(&screen));
        QVERIFY(!screen.totpField()->isVisibleTo(&screen));
        screen.emailField()->setValue(QStringLiteral("ann@example.com"));
        screen.passwordField()->setValue(QStringLiteral("pw"));
        QCOMPARE(screen.passwordField()->edit()->echoMode(), QLineEdit::Password);
        QTest::keyClick(screen.passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(screen.totpField()->isVisibleTo(&screen));
        QCOMPARE(screen.bannerText(), AccountProvider::kTwoFactorPrompt);
        QCOMPARE(screen.primaryButton()->text(), QStringLiteral("Verify & sign in"));
        // Digits only; a digit takes the banner away.
        QTest::keyClicks(screen.totpField()->edit(), QStringLiteral("a1b2"));
        QCOMPARE(screen.totpField()->value(), QStringLiteral("12"));
        QTRY_VERIFY(screen.errorBanner()->isHidden());
        QCOMPARE(screen.emailField()->value(), QStringLiteral("ann@example.com"));
    }

    void googleSaysItCannotWorkHere()
    {
        Env env(false);
        LoginScreen screen(env.account);
        screen.show();
        settle();
        QVERIFY(!screen.passkeyButton()->isVisibleTo(&screen));
        QTest::mouseClick(screen.findChild<QAbstractButton *>(QStringLiteral("google_signin_button")),
                          Qt::LeftButton);
        QTRY_COMPARE(screen.bannerText(),
                     QStringLiteral("Couldn't sign in with Google \u2014 try email instead."));
        QCOMPARE(env.fixture.backend().requests().size(), 0);
    }

    // Every control of the sign-in page is a Tab stop with a name, and Tab runs through all of them.
    void keyboardReach()
    {
        Env env;
        LoginScreen screen(env.account);
        screen.resize(420, 860);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(screen.passkeyButton()->isVisibleTo(&screen));
        screen.emailField()->edit()->setFocus();
        QSet<QWidget *> reached;
        for (int i = 0; i < 40; ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        const QStringList wanted{"Continue with Google", "Sign in with a passkey", "Email me a sign-in link",
                                 "Use password instead", "Terms of Service",       "Privacy Policy",
                                 "Skip for now"};
        QStringList names;
        for (QWidget *widget : reached)
            if (widget)
                names << widget->accessibleName();
        for (const QString &name : wanted)
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" not reached; reached: ") +
                                                      names.join(QStringLiteral(", "))));
        QVERIFY(reached.contains(screen.emailField()->edit()));
        // Space on the mode switch shows the password form.
        for (QWidget *widget : reached)
            if (widget && widget->accessibleName() == QLatin1String("Use password instead")) {
                widget->setFocus();
                QTest::keyClick(widget, Qt::Key_Space);
            }
        QTRY_COMPARE(screen.mode(), LoginScreen::Mode::password);
    }

    // The settings hub's Account section follows the sign-in: one sign-in tile, or the e-mail (or
    // "Signed in" for a record without one), "Account security" and "Sign out", in that order.
    void settingsSection_data()
    {
        QTest::addColumn<QString>("userData"); // empty: signed out
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("signed out") << QString() << QStringList{"Sign in / Account"};
        QTest::newRow("signed in") << R"({"email":"ann@example.com"})"
                                   << QStringList{"ann@example.com", "Account security", "Sign out"};
        QTest::newRow("no e-mail text")
            << R"({"email":""})" << QStringList{"Signed in", "Account security", "Sign out"};
    }
    void settingsSection()
    {
        QFETCH(QString, userData);
        QFETCH(QStringList, titles);
        Env env;
        env.fixture.backend().on("POST", AccountFixture::path("/auth/logout"),
                                 FakeResponse::json(QJsonObject{}));
        if (!userData.isEmpty()) {
            env.fixture.storeSession(env.fixture.tokenExpiringIn(3600));
            env.fixture.secure().values.insert(QStringLiteral("user_data"), userData);
        }
        await(env.account.init());
        AccountSection section(env.account);
        QCOMPARE(section.tileTitles(), titles);
        if (userData.isEmpty())
            return;
        // Signing out turns the section to its signed-out form.
        await(env.account.logout());
        QTRY_COMPARE(section.tileTitles(), QStringList{QStringLiteral("Sign in / Account")});
    }

    void securityListAndTexts()
    {
        Env env;
        env.fixture.backend().on("GET", AccountFixture::path("/security/passkeys"),
                                 FakeResponse::json(passkeyList(3)));
        SecurityScreen screen(env.account);
        QTRY_VERIFY(screen.passkeys().has_value());
        QCOMPARE(screen.passkeys()->first().name, QStringLiteral("Key 3"));
        QCOMPARE(screen.passkeyView()->property("viewState").toString(), QStringLiteral("content"));

        PasskeyInfo undated;
        undated.id = 9;
        undated.name = QStringLiteral("Old");
        const QList<PasskeyInfo> sorted =
            SecurityScreen::sortedNewestFirst(QList<PasskeyInfo>{undated} + *screen.passkeys());
        QCOMPARE(sorted.last().id, qint64(9));
        QCOMPARE(SecurityScreen::datesLine(undated), QStringLiteral("never used"));
        QCOMPARE(SecurityScreen::datesLine(screen.passkeys()->last()),
                 QStringLiteral("Added Jan 4, 2025 \u00b7 never used \u00b7 synced"));

        const QList<PasskeyInfo> list = *screen.passkeys();
        QVERIFY(SecurityScreen::deleteMessage(list.first(), list).contains(QStringLiteral("MOST RECENT")));
        QVERIFY(!SecurityScreen::deleteMessage(list.last(), list).contains(QStringLiteral("MOST RECENT")));
        QVERIFY(!SecurityScreen::deleteMessage(list.last(), list).contains(QStringLiteral("LAST passkey")));
        QVERIFY(SecurityScreen::deleteMessage(list.first(), {list.first()})
                    .contains(QStringLiteral("LAST passkey")));
        QVERIFY(!SecurityScreen::deleteMessage(list.first(), {list.first()})
                     .contains(QStringLiteral("MOST RECENT")));
    }

    // A list that failed to load offers "Try again", which loads it again.
    void securityListFailureTriesAgain()
    {
        Env env;
        env.fixture.backend().onSequence(
            "GET", AccountFixture::path("/security/passkeys"),
            {FakeResponse::json(QJsonObject{{"detail", "down"}}, 503), FakeResponse::json(passkeyList(2))});
        SecurityScreen screen(env.account);
        screen.resize(800, 900);
        screen.show();
        QTRY_COMPARE(screen.passkeyView()->property("viewState").toString(), QStringLiteral("error"));
        auto *again = screen.passkeyView()->findChild<BrandButton *>(QStringLiteral("stateRetry"));
        QVERIFY(again);
        QCOMPARE(again->label(), QStringLiteral("Try again"));
        // Across the card, not as wide as its label.
        QVERIFY(again->expands());
        QTRY_VERIFY(again->width() > 3 * again->sizeHint().width());
        again->setFocus();
        QTest::keyClick(again, Qt::Key_Space);
        QTRY_COMPARE(screen.passkeyView()->property("viewState").toString(), QStringLiteral("content"));
        QCOMPARE(screen.passkeys()->size(), 2);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("passkeys"); // -1: the listing fails
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("key");
        QTest::newRow("login") << "login" << 0 << "content"
                               << "Sign in with your Nexwal account";
        QTest::newRow("login error") << "login-error" << 0 << "content"
                                     << "try email instead";
        QTest::newRow("security list") << "account-security" << 3 << "content"
                                       << "Added Mar 4, 2025";
        QTest::newRow("security empty") << "account-security-empty" << 0 << "empty"
                                        << "No passkeys yet";
        QTest::newRow("security failed") << "account-security-error" << -1 << "error"
                                         << "Couldn't reach Tallix";
    }
    void renders()
    {
        QFETCH(QString, name);
        QFETCH(int, passkeys);
        QFETCH(QString, state);
        QFETCH(QString, key);
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            Env env;
            if (passkeys >= 0)
                env.fixture.backend().on("GET", AccountFixture::path("/security/passkeys"),
                                         FakeResponse::json(passkeyList(passkeys)));
            else
                env.fixture.backend().on("GET", AccountFixture::path("/security/passkeys"),
                                         FakeResponse::drop());
            const bool login = name.startsWith(QLatin1String("login"));
            kav::test::renderScreenShots(
                name, brightness,
                [&]() -> QWidget * {
                    if (login)
                        return new LoginScreen(env.account);
                    return new SecurityScreen(env.account);
                },
                OnScreen{{key}, state},
                [&](QWidget *screen) {
                    if (name == QLatin1String("login-error"))
                        QTest::mouseClick(
                            screen->findChild<QAbstractButton *>(QStringLiteral("google_signin_button")),
                            Qt::LeftButton);
                });
        }
    }
};

QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
