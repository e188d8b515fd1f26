#include "core/preference_store.h"
#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "presentation/widgets/text_label.h"
#include "screens/legal/legal_screen.h"
#include "screens/onboarding/onboarding_screen.h"
#include "screens/onboarding/permission_priming_screen.h"
#include "screens/scan/findings_screen.h"
#include "screens/trust/device_capabilities_screen.h"
#include "screens/trust/privacy_explainer_screen.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kav::app;

Q_DECLARE_METATYPE(kav::app::Brightness)

namespace {

// Icons drawn with a stand-in because the icon set has no drawing of that name.
QStringList g_missingIcons;
QtMessageHandler g_previousHandler = nullptr;

void recordMissingIcons(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("has no drawing")))
        g_missingIcons << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class TestScreenRenders : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;

    // Shows `screen` over the gradient background at a phone-like and a desktop size, checks that
    // something was drawn, and writes the pictures when asked to.
    void render(const QString &name, Brightness brightness, const std::function<QWidget *()> &make,
                const std::function<void(QWidget *)> &prepare = {})
    {
        kav::test::renderScreenShots(name, brightness, make, prepare, 400); // let slides and fades settle
    }

private Q_SLOTS:
    void initTestCase()
    {
        kav::test::loadAppAssets();
        m_store = std::make_unique<PreferenceStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_store.get());
        g_previousHandler = qInstallMessageHandler(recordMissingIcons);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
        PreferenceStore::setInstance(nullptr);
    }

    void screens_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("dark") << Brightness::Dark;
        QTest::newRow("light") << Brightness::Light;
    }

    void screens()
    {
        QFETCH(Brightness, brightness);
        for (int page = 0; page < 3; ++page) {
            render(
                QStringLiteral("onboarding-%1").arg(page), brightness,
                [] { return new OnboardingScreen([] {}); },
                [page](QWidget *w) { static_cast<OnboardingScreen *>(w)->pager()->jumpToPage(page); });
        }
        render(QStringLiteral("priming"), brightness, [] { return new PermissionPrimingScreen([] {}); });
        render(
            QStringLiteral("priming-decided"), brightness,
            [] {
                PrimingRequests requests;
                requests.requestNotifications = []() -> QCoro::Task<bool> { co_return true; };
                requests.requestLocation = []() -> QCoro::Task<bool> { co_return false; };
                QList<PrimingStep> steps = PermissionPrimingScreen::platformSteps();
                steps << PrimingStep{
                    QStringLiteral("usage_access"),  QStringLiteral("chart"),
                    QStringLiteral("Usage access"),  QStringLiteral("See which apps run in the background."),
                    QStringLiteral("Open Settings"), true};
                return new PermissionPrimingScreen([] {}, requests, steps);
            },
            [](QWidget *w) {
                for (const QString &id : {QStringLiteral("notifications"), QStringLiteral("location")}) {
                    auto *card = w->findChild<QWidget *>(QStringLiteral("priming_step_") + id);
                    auto *allow = card->findChild<QWidget *>(QStringLiteral("primingAllow"));
                    QTest::mouseClick(allow, Qt::LeftButton, {}, allow->rect().center());
                }
            });
        render(QStringLiteral("legal-terms"), brightness, [] { return new LegalScreen(LegalDoc::terms); });
        render(QStringLiteral("legal-privacy"), brightness,
               [] { return new LegalScreen(LegalDoc::privacy); });
        render(QStringLiteral("trust-capabilities"), brightness, [] { return new DeviceCapabilitiesScreen; });
        render(QStringLiteral("trust-privacy"), brightness, [] { return new PrivacyExplainerScreen; });
        render(QStringLiteral("findings-clear"), brightness, [] {
            return new FindingsScreen({{}, 11, {}, {}});
        });
        render(QStringLiteral("findings-list"), brightness, [] {
            auto finding = [](const char *severity, const char *name, const char *description) {
                return QVariantMap{{QStringLiteral("severity"), QString::fromLatin1(severity)},
                                   {QStringLiteral("name"), QString::fromLatin1(name)},
                                   {QStringLiteral("description"), QString::fromLatin1(description)}};
            };
            FindingsScreen::Params params;
            params.threats = {
                finding("LOW", "Self-Signed Certificate", "Potentially malicious self-signed cert: CN=proxy"),
                finding("CRITICAL", "Suspicious Keyboard App",
                        "Keyboard with internet access: QuickType Pro, which can read everything you type "
                        "and send it to a server it chooses without telling you"),
                finding("MEDIUM", "", ""), finding("INFO", "Screen time", "Heavy use at night")};
            params.onFixAll = [] {};
            params.notRun = {QStringLiteral("Memory"), QStringLiteral("App malware scan")};
            return new FindingsScreen(params);
        });
        // Every icon these screens name has a drawing in the icon set.
        QVERIFY2(g_missingIcons.isEmpty(), qPrintable(g_missingIcons.join(QLatin1Char('\n'))));
    }

    // The render check refuses a screen that drew something other than its content: the findings
    // screen on its all-clear path instead of its list, a state view showing its error (even beside the
    // key texts), and passes the error only where the test expects it.
    void renderCheckRefusesOtherPaths()
    {
        using kav::test::OnScreen;
        const OnScreen findings{
            {QStringLiteral("Suspicious Keyboard App"), QStringLiteral("Self-Signed Certificate")}};
        FindingsScreen clear({{}, 11, {}, {}});
        clear.resize(420, 860);
        const QStringList missing = kav::test::missingFromScreen(&clear, findings);
        QCOMPARE(missing.size(), 2);
        QVERIFY2(missing.first().contains(QStringLiteral("\"Suspicious Keyboard App\" not on screen")),
                 qPrintable(missing.join(u'\n')));

        QWidget failed;
        new TextLabel(QStringLiteral("Suspicious Keyboard App"), {}, 1, &failed);
        new TextLabel(QStringLiteral("Self-Signed Certificate"), {}, 1, &failed);
        auto *view = new QWidget(&failed);
        view->setObjectName(QStringLiteral("threatsState"));
        view->setProperty("viewState", QStringLiteral("error"));
        view->setProperty("viewMessage", QStringLiteral("Failed to fetch threats: timed out"));
        const QStringList faults = kav::test::missingFromScreen(&failed, findings);
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults.first().contains(QStringLiteral("threatsState is in state \"error\"")),
                 qPrintable(faults.first()));
        QVERIFY2(faults.first().contains(QStringLiteral("timed out")), qPrintable(faults.first()));
        QVERIFY(kav::test::missingFromScreen(&failed, {findings.texts, QStringLiteral("error")}).isEmpty());

        view->hide(); // a hidden state view is not what the screen shows
        QVERIFY(kav::test::missingFromScreen(&failed, findings).isEmpty());
    }
};

QTEST_MAIN(TestScreenRenders)
#include "tst_screen_renders.moc"
