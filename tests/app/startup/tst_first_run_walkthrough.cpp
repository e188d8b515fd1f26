// The program as a user meets it on a new profile: the real host opens its window and loads the built
// application module (bin/data/app.so), and the test clicks through onboarding and permission priming
// to the home shell. The profile is a temporary HOME; its only preferences point the backend client and
// the public threat feeds at a fake backend on loopback (so the device registration answers at once and
// nothing leaves the machine) and set the theme
// (KAV_TEST_THEME: "light", the default, or "dark"). With KAV_SCREENSHOT_DIR set, every step is saved
// as a PNG there.
#include "qt_window_system.h"
#include "run_host.h"
#include "support/fake_backend.h"
#include "support/sample_routes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using kav::host::QtWindowSystem;
using kav::test::FakeBackend;

namespace {

QString theme()
{
    return qEnvironmentVariable("KAV_TEST_THEME", QStringLiteral("light"));
}

QString preferencesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

// The preference file in the store's own format (typed values, version 1).
bool writePreferences(const QJsonObject &typedValues)
{
    QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
    QSaveFile file(preferencesPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QJsonObject document{{QStringLiteral("values"), typedValues}, {QStringLiteral("version"), 1}};
    file.write(QJsonDocument(document).toJson());
    return file.commit();
}

QJsonObject typed(const char *type, const QJsonValue &value)
{
    return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}};
}

std::optional<bool> storedBool(const QString &key)
{
    QFile file(preferencesPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll())
                                  .object()
                                  .value(QStringLiteral("values"))
                                  .toObject()
                                  .value(key)
                                  .toObject();
    if (entry.value(QStringLiteral("type")).toString() != QLatin1String("bool"))
        return std::nullopt;
    return entry.value(QStringLiteral("value")).toBool();
}

// A visible widget of that name inside the window, or null.
QWidget *visibleChild(QWidget *window, const char *name)
{
    if (!window)
        return nullptr;
    for (QWidget *widget : window->findChildren<QWidget *>(QString::fromLatin1(name)))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

class Driver {
public:
    explicit Driver(QtWindowSystem &system)
    {
        QObject::connect(&system, &QtWindowSystem::windowCreated, &m_context,
                         [this](kav::win::NativeWindow, QWidget *widget) { window = widget; });
    }

    QPointer<QWidget> window;
    QString shotDir = qEnvironmentVariable("KAV_SCREENSHOT_DIR");
    QStringList steps;

    void shoot(const char *step)
    {
        steps << QString::fromLatin1(step);
        if (shotDir.isEmpty() || !window)
            return;
        QTest::qWait(350); // let slides and fades finish
        QDir().mkpath(shotDir);
        const QString name = QStringLiteral("first-run-%1-%2-%3.png")
                                 .arg(theme())
                                 .arg(steps.size(), 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(step));
        // What the window system shows (QWidget::grab() composes translucent scroll areas differently).
        QPixmap picture = window->screen()->grabWindow(window->winId());
        if (picture.isNull())
            picture = window->grab();
        picture.save(QDir(shotDir).filePath(name));
    }

    void click(const char *name)
    {
        QWidget *target = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (target = visibleChild(window, name)) && target->isEnabled(); },
                                 10000),
                 name);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Generous: under the sanitizers, with the whole suite running beside it, a screen change can
    // take several seconds.
    bool waitFor(const char *name, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return visibleChild(window, name) != nullptr; }, timeoutMs);
    }

    void walk()
    {
        QVERIFY(QTest::qWaitFor([&] { return window && window->isVisible(); }, 10000));
        QVERIFY2(waitFor("kavandorRoot"), "the root widget never showed");
        QCOMPARE(window->windowTitle(), QStringLiteral("Kavandor"));

        // Onboarding: two slides forward, then "Get started".
        QVERIFY2(waitFor("onboardingScreen"), "no onboarding screen on a new profile");
        shoot("onboarding-1");
        click("onboardingNext");
        QTest::qWait(400); // the slide takes 300 ms
        shoot("onboarding-2");
        click("onboardingNext");
        QTest::qWait(400);
        QVERIFY(!visibleChild(window, "permissionPrimingScreen"));
        shoot("onboarding-3");
        click("onboardingNext");

        // Priming: decide both steps (skip what is there to skip), then run the first check.
        QVERIFY2(waitFor("permissionPrimingScreen"), "finishing onboarding did not bring the priming screen");
        QVERIFY(!visibleChild(window, "onboardingScreen"));
        QCOMPARE(storedBool(QStringLiteral("onboarding_complete")), std::optional<bool>(true));
        shoot("priming");
        QVERIFY(!visibleChild(window, "primingRunFirstCheck"));
        click("primingSkip");
        QTest::qWait(100);
        shoot("priming-one-decided");
        // Location needs a position source: on a system without one its step says it is not
        // available here and is decided already, so the run button shows after one skip.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return visibleChild(window, "primingRunFirstCheck") || visibleChild(window, "primingSkip");
            },
            10000));
        if (!visibleChild(window, "primingRunFirstCheck"))
            click("primingSkip");
        shoot("priming-decided");
        click("primingRunFirstCheck");

        // The home shell.
        QVERIFY2(waitFor("homeScreen"), "finishing priming did not bring the home shell");
        QVERIFY(waitFor("homeNavBar"));
        QVERIFY(!visibleChild(window, "permissionPrimingScreen"));
        QCOMPARE(storedBool(QStringLiteral("permissions_primed")), std::optional<bool>(true));
        shoot("home");
    }

private:
    QObject m_context;
};

} // namespace

class TestFirstRunWalkthrough : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksThroughToTheHomeShell()
    {
        FakeBackend backend;
        QVERIFY(backend.isListening());
        kav::devbackend::SampleBackend samples;
        kav::test::serveSampleRoutes(backend, samples);

        QVERIFY(!QFile::exists(preferencesPath()));
        QVERIFY(writePreferences({
            {QStringLiteral("api_custom"), typed("bool", true)},
            {QStringLiteral("api_url"), typed("string", backend.baseUrl().toString())},
            {QStringLiteral("app_theme_mode"), typed("string", theme())},
            {QStringLiteral("threat_intel_feed_urlhaus_url"),
             typed("string",
                   backend.baseUrl().toString() + QStringLiteral("/feeds/urlhaus/v1/urls/recent/"))},
            {QStringLiteral("threat_intel_feed_openphish_url"),
             typed("string", backend.baseUrl().toString() + QStringLiteral("/feeds/openphish/feed.txt"))},
        }));

        QtWindowSystem system(std::vector<QByteArray>{"kavandor"});
        Driver driver(system);
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer::singleShot(0, qApp, [&driver] {
            driver.walk();
            if (driver.window)
                driver.window->close();
        });

        kav::host::HostOptions options;
        options.engineBaseDirectory =
            qEnvironmentVariable("KAV_BIN_DIR", QStringLiteral(KAV_TEST_APP_BIN_DIR));
        const int exitCode = kav::host::RunHost(system, options);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(exitCode, 0);
        QCOMPARE(driver.steps.last(), QStringLiteral("home"));
        // The backend settings were applied before the client registered this device.
        QCOMPARE(backend.count("POST", QStringLiteral("/api/v1/auth/device")), 1);
        QVERIFY2(elapsed.elapsed() < 30000, qPrintable(QString::number(elapsed.elapsed())));
    }
};

int main(int argc, char *argv[])
{
    // A new profile: every per-user folder lies in a temporary HOME.
    QTemporaryDir profile;
    if (!profile.isValid())
        return 2;
    const QByteArray home = QFile::encodeName(profile.path());
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavandor"));
    TestFirstRunWalkthrough test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_first_run_walkthrough.moc"
