// The device security console over the sample backend: every tab rendered in both themes (content,
// loading, the SIM tab's empty state), its texts for the provider's states, the controls reached and
// used from the keyboard, the wipe confirmation's exact word, and the lock gate's faces.
#include "core/platform_messenger.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_tab_page.h"
#include "providers/device_security_provider.h"
#include "screens/device_security/device_security_screen.h"
#include "services/device_agent/biometric_app_lock.h"
#include "services/device_agent/device_agent.h"
#include "support/endpoint_fixture.h"
#define KAV_TEST_CHANNEL_HANDLER_LONG_NAME
#include "support/fake_channel_handler.h"
#include "support/sample_routes.h"
#include "support/screen_shots.h"
#include "widgets/app_lock_gate.h"
#include "widgets/settings/settings_widgets.h"

#include <kavengine/channels.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::FakeResponse;

namespace {

const QString kBase = QStringLiteral("/api/v1/device/dev-1");

QWidget *named(QWidget *root, const char *name)
{
    return root->findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace

class TestAntiTheftScreens : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_env{kav::test::EndpointFixture::deferred};
    // Tokens are not what these checks are about: the sample routes answer without one.
    kav::devbackend::SampleBackend m_samples{kav::devbackend::SampleBackendOptions{.requireToken = false}};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<DeviceAgent> m_agent;
    std::unique_ptr<DeviceSecurityProvider> m_provider;
    std::unique_ptr<Navigator> m_navigator;

    DeviceSecurityScreen *open()
    {
        auto *screen = new DeviceSecurityScreen(*m_provider);
        m_navigator->setHome(screen);
        m_navigator->show();
        if (!QTest::qWaitForWindowExposed(m_navigator.get()))
            return nullptr;
        return screen;
    }
    void loaded()
    {
        QTRY_VERIFY(m_provider->isInitialized() && !m_provider->isLoading());
        QTRY_VERIFY(!m_agent->isPolling());
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_env.setUp();
        kav::test::serveSampleRoutes(m_env.backend(), m_samples);
        m_env.backend().on(
            "POST", QStringLiteral("/api/v1/auth/device"),
            FakeResponse::json(QJsonObject{{QStringLiteral("device_id"), QStringLiteral("dev-1")}}));
        setPlatformMessenger(&m_messenger);
        m_agent = std::make_unique<DeviceAgent>();
        DeviceAgent::setInstance(m_agent.get());
        m_provider = std::make_unique<DeviceSecurityProvider>(m_agent.get());
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }
    void cleanup()
    {
        m_navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_provider.reset();
        // The screens' commands end in a poll: the agent goes only once that poll is over, as the
        // process-wide agent never goes while one runs.
        QTRY_VERIFY(!m_agent->isPolling());
        DeviceAgent::setInstance(nullptr);
        m_agent.reset();
        setPlatformMessenger(nullptr);
        m_env.tearDown();
    }

    void rendersEveryTab()
    {
        const QList<kav::test::OnScreen> expected{
            {{"Device Secure", "Anti-Theft Agent Active", "Your device is well protected", "Quick Actions"}},
            {{"Anti-Theft Settings", "Remote Wipe", "Failed Unlock Attempts Before Action",
              "1 photos captured"}},
            {{"Last Known Location", "Location History", "52.370000, 4.890000", "±25m"}},
            {{"Current SIM Cards", "Carrier B", "SIM Change Events", "SIM event: sim_changed"}}};
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            for (int tab = 0; tab < 4; ++tab)
                kav::test::renderScreenShots(
                    QStringLiteral("device-security-tab%1").arg(tab), brightness,
                    [this] { return new DeviceSecurityScreen(*m_provider); }, expected.at(tab),
                    [this, tab](QWidget *screen) {
                        loaded();
                        static_cast<DeviceSecurityScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void rendersLoadingAndEmptyStates()
    {
        // The first load hangs: every tab shows only the loading state.
        m_env.backend().on("GET", kBase + QStringLiteral("/security-status"),
                           FakeResponse::json(QJsonObject{}).after(std::chrono::seconds(30)));
        {
            DeviceSecurityProvider waiting(m_agent.get());
            for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
                kav::test::renderScreenShots(
                    QStringLiteral("device-security-loading"), brightness,
                    [&waiting] { return new DeviceSecurityScreen(waiting); }, {{""}, "loading"},
                    [&waiting](QWidget *) { QTRY_VERIFY(waiting.isLoading()); });
        }

        // No SIM data: the SIM tab's empty state, under the agent's SIM line (past the lifetime of the
        // answers the hanging load cached).
        m_env.clock().advance(std::chrono::seconds(301));
        m_env.backend().on("GET", kBase + QStringLiteral("/security-status"),
                           [this](const kav::test::RecordedRequest &request) {
                               return kav::test::sampleResponse(m_samples, request);
                           });
        m_env.backend().on("GET", kBase + QStringLiteral("/sim"),
                           FakeResponse::json(QJsonObject{{"sims", QJsonArray()}}));
        m_env.backend().on("GET", kBase + QStringLiteral("/sim/history"),
                           FakeResponse::json(QJsonObject{{"events", QJsonArray()}}));
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                QStringLiteral("device-security-sim-empty"), brightness,
                [this] { return new DeviceSecurityScreen(*m_provider); }, {{"No SIM Data"}, "empty"},
                [this](QWidget *screen) {
                    loaded();
                    static_cast<DeviceSecurityScreen *>(screen)->tabPage()->animateToTab(3);
                },
                500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    // The texts of a lost device, an error and a waiting command; the header's recover icon.
    void showsTheProvidersStates()
    {
        m_env.backend().on("GET", kBase + QStringLiteral("/security-status"),
                           FakeResponse::json(QJsonObject{{"device_info", QJsonObject{{"status", "lost"}}}}));
        DeviceSecurityScreen *screen = open();
        QVERIFY(screen);
        loaded();
        QTRY_VERIFY(textWithin(screen).contains("Device Marked Lost"));
        QVERIFY(!named(screen, "markLost"));
        QWidget *recover = named(screen, "markRecovered");
        QVERIFY(recover && recover->isVisible());
        QVERIFY(textWithin(screen).contains("Not assessed yet — run a scan"));

        // Ring: the agent polls an empty queue, so the command is waiting, not failed.
        m_env.backend().on("GET", kBase + QStringLiteral("/commands/pending"),
                           FakeResponse::json(QJsonObject{{"commands", QJsonArray()}}));
        QWidget *ring = named(screen, "actionRing");
        QVERIFY(ring && ring->focusPolicy() & Qt::TabFocus);
        ring->setFocus();
        QTest::keyClick(ring, Qt::Key_Return);
        QTRY_VERIFY(textWithin(screen).contains(
            "Ring command issued; awaiting execution (agent will retry on next poll)"));
        QTRY_VERIFY(textWithin(screen).contains("Recent Commands"));
        QCOMPARE(m_provider->issuedCommands().first().status, CommandStatus::pending);

        // The audit is not available here: the error card says so and closes.
        auto *scan = qobject_cast<QAbstractButton *>(named(screen, "auditScan"));
        QVERIFY(scan);
        QTest::mouseClick(scan, Qt::LeftButton);
        QTRY_VERIFY(textWithin(screen).contains("Failed to audit vulnerabilities: "));
        auto *dismiss = qobject_cast<QAbstractButton *>(named(screen, "dismissError"));
        QTRY_VERIFY((dismiss = qobject_cast<QAbstractButton *>(named(screen, "dismissError"))));
        QTest::mouseClick(dismiss, Qt::LeftButton);
        QTRY_VERIFY(!textWithin(screen).contains("Failed to audit vulnerabilities: "));

        // The recover icon marks the device recovered at once.
        m_env.backend().on(
            "GET", kBase + QStringLiteral("/security-status"),
            FakeResponse::json(QJsonObject{{"device_info", QJsonObject{{"status", "active"}}}}));
        QTest::mouseClick(named(screen, "markRecovered"), Qt::LeftButton);
        QTRY_COMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/mark-recovered")), 1);
        QTRY_VERIFY(textWithin(screen).contains("Device Secure"));
        QTRY_VERIFY(!named(screen, "markRecovered")->isVisible());
    }

    // The wipe dialog sends only for the exact word; the lock dialog sends an empty message as none.
    void dialogsFromTheKeyboard()
    {
        DeviceSecurityScreen *screen = open();
        QVERIFY(screen);
        loaded();
        for (const char *typed : {"wipe", " WIPE"}) {
            screen->showWipeDialog();
            QTRY_COMPARE(m_navigator->routeCount(), 2);
            QLineEdit *field = nullptr;
            QTRY_VERIFY((field = m_navigator->topRouteWidget()->findChild<QLineEdit *>("dialogField")));
            QTest::keyClicks(field, QString::fromLatin1(typed));
            QTest::keyClick(field, Qt::Key_Return);
            QTest::qWait(50);
            QCOMPARE(m_navigator->routeCount(), 2); // stays open
            QTest::keyClick(m_navigator->topRouteWidget(), Qt::Key_Escape);
            QTRY_COMPARE(m_navigator->routeCount(), 1);
        }
        QCOMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/wipe")), 0);
        screen->showWipeDialog();
        QLineEdit *field = nullptr;
        QTRY_VERIFY(m_navigator->routeCount() == 2 &&
                    (field = m_navigator->topRouteWidget()->findChild<QLineEdit *>("dialogField")));
        QTest::keyClicks(field, "WIPE");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/wipe")), 1);
        QTRY_COMPARE(m_navigator->routeCount(), 1);

        screen->showLockDialog();
        QTRY_VERIFY(m_navigator->routeCount() == 2 &&
                    (field = m_navigator->topRouteWidget()->findChild<QLineEdit *>("dialogField")));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/lock")), 1);
        QCOMPARE(m_env.backend().requests("POST", kBase + QStringLiteral("/lock")).first().body,
                 QByteArray("{}"));
    }

    void settingsFromTheKeyboard()
    {
        DeviceSecurityScreen *screen = open();
        QVERIFY(screen);
        loaded();
        screen->tabPage()->animateToTab(1);
        // Every change of the provider renders the tabs again, so the controls are looked up where
        // they are used; the focus follows the control through a render.
        const auto control = [screen](const char *name) {
            return qobject_cast<QAbstractButton *>(named(screen, name));
        };
        QTRY_VERIFY(control("switchRemoteWipe") && control("switchRemoteWipe")->isVisible());
        QVERIFY(!control("switchRemoteWipe")->isChecked());
        // Switching wipe on asks first; cancelling sends nothing and leaves it off.
        control("switchRemoteWipe")->setFocus();
        QTest::keyClick(control("switchRemoteWipe"), Qt::Key_Space);
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        QTest::keyClick(m_navigator->topRouteWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(m_env.backend().count("PUT", kBase + QStringLiteral("/settings")), 0);
        QTRY_VERIFY(!control("switchRemoteWipe")->isChecked());

        // The slider sends every step and keeps the focus, so the arrows go on stepping.
        QPointer<QSlider> slider = screen->findChild<QSlider *>("attemptsSlider");
        QVERIFY(slider);
        const int start = slider->value();
        slider->setFocus();
        QTRY_VERIFY(slider->hasFocus());
        QTest::keyClick(slider, Qt::Key_Right);
        QTRY_COMPARE(m_provider->settings().maxUnlockAttempts, start + 1);
        QTRY_COMPARE(m_env.backend().count("PUT", kBase + QStringLiteral("/settings")), 1);
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == QStringLiteral("attemptsSlider"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTRY_COMPARE(m_provider->settings().maxUnlockAttempts, start + 2);

        QTRY_VERIFY(control("switchRemoteRing"));
        control("switchRemoteRing")->setFocus();
        QTest::keyClick(control("switchRemoteRing"), Qt::Key_Return);
        QTRY_VERIFY(!m_provider->settings().ringEnabled);
        QTest::keyClick(screen, Qt::Key_Escape); // the first route stays
        QCOMPARE(m_navigator->routeCount(), 1);
    }

    // The gate: the child from the start with the switch off; with it on and a way to verify, a
    // placeholder until the check answers, then the lock screen until a verification succeeds.
    void lockGateFaces()
    {
        BiometricAppLock lock;
        {
            AppLockGate gate(new QWidget, nullptr, &lock);
            QCOMPARE(gate.face(), AppLockGate::Face::child);
        }
        kav::test::FakeChannelHandler auth(&m_messenger, QStringLiteral("kavandor/local_auth"));
        m_env.prefs().setBool(QStringLiteral("priv_biometric"), true);
        {
            // No way to verify the user here: the gate never locks.
            AppLockGate gate(new QWidget, nullptr, &lock);
            QCOMPARE(gate.face(), AppLockGate::Face::placeholder);
            QTRY_COMPARE(gate.face(), AppLockGate::Face::child);
        }
        auth.answer(QStringLiteral("isDeviceSupported"), true);
        auth.answer(QStringLiteral("authenticate"), false);
        AppLockGate gate(new QWidget, nullptr, &lock);
        gate.resize(420, 860);
        gate.show();
        QTRY_COMPARE(gate.face(), AppLockGate::Face::lockScreen);
        QTRY_COMPARE(lock.failedAttempts(), 1);
        QTRY_VERIFY(textWithin(&gate).contains("Failed attempts: 1"));
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            AppTheme::apply(qApp, brightness);
            QTest::qWait(50);
            kav::test::saveScreenShot(gate.grab().toImage(), QStringLiteral("app-lock"), brightness);
        }
        auth.answer(QStringLiteral("authenticate"), true);
        auto *unlock = gate.findChild<QAbstractButton *>("appLockUnlock");
        QVERIFY(unlock);
        QTest::keyClick(unlock, Qt::Key_Space);
        QTRY_COMPARE(gate.face(), AppLockGate::Face::child);
        QVERIFY(!lock.isLocked());

        // Hidden for less than the time-out: the pages stay; for the whole time-out: locked again.
        m_env.prefs().setInt(QStringLiteral("priv_lock_timeout"), 5);
        auth.answer(QStringLiteral("authenticate"), false);
        gate.applicationHidden();
        m_env.clock().advance(std::chrono::minutes(4));
        gate.applicationResumed();
        QTest::qWait(50);
        QCOMPARE(gate.face(), AppLockGate::Face::child);
        gate.applicationHidden();
        m_env.clock().advance(std::chrono::minutes(5));
        gate.applicationResumed();
        QTRY_COMPARE(gate.face(), AppLockGate::Face::lockScreen);
    }
};

QTEST_MAIN(TestAntiTheftScreens)
#include "tst_anti_theft_screens.moc"
