// The onboarding and permission priming screens, driven through their real buttons.
#include "support/await.h"

#include "core/preference_store.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_section_header.h"
#include "screens/onboarding/onboarding_screen.h"
#include "screens/onboarding/permission_priming_screen.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace kav::app;

namespace {

void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Holds a request until the test answers it.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    QCoro::Task<bool> wait()
    {
        ++asked;
        co_await qCoro(this, &PendingAnswer::answered);
        if (fail)
            throw std::runtime_error("permission service crashed");
        co_return value;
    }
    void answer(bool v)
    {
        value = v;
        Q_EMIT answered();
    }
    void raise()
    {
        fail = true;
        Q_EMIT answered();
    }
    int asked = 0;
    bool value = false;
    bool fail = false;
Q_SIGNALS:
    void answered();
};

template<typename Screen> std::unique_ptr<Screen> shown(std::unique_ptr<Screen> screen)
{
    screen->resize(900, 760);
    screen->show();
    return screen;
}

QWidget *card(QWidget *screen, const QString &id)
{
    return screen->findChild<QWidget *>(QStringLiteral("priming_step_") + id);
}

QString noteOf(QWidget *card)
{
    auto *note = card->findChild<QLabel *>(QStringLiteral("primingNote"));
    return note && note->isVisible() ? note->text() : QString();
}

} // namespace

class TestOnboardingScreens : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<PreferenceStore>(
            m_dir.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction())));
        PreferenceStore::setInstance(m_store.get());
    }
    void cleanup()
    {
        PreferenceStore::setInstance(nullptr);
        m_store.reset();
    }

    // ---- onboarding

    void nextWalksThePagesAndTheLastOneFinishes()
    {
        int finished = 0;
        auto screen = shown(std::make_unique<OnboardingScreen>([&] { ++finished; }));
        BrandButton *button = screen->primaryButton();
        QCOMPARE(button->label(), QStringLiteral("Next"));
        QCOMPARE(screen->dots()->current(), 0);

        click(button);
        QTRY_COMPARE(screen->page(), 1);
        QCOMPARE(screen->dots()->current(), 1);
        QCOMPARE(button->label(), QStringLiteral("Next"));
        QTRY_VERIFY(!screen->pager()->isAnimating());
        // The dot of the page shown is the wide one.
        QTRY_VERIFY(screen->dots()->dotWidth(1) > 21 && screen->dots()->dotWidth(0) < 9);

        click(button);
        QTRY_COMPARE(screen->page(), 2);
        QCOMPARE(button->label(), QStringLiteral("Get started"));
        QTRY_VERIFY(!screen->pager()->isAnimating());
        QCOMPARE(finished, 0);

        click(button);
        QCOMPARE(finished, 1);
        QCOMPARE(screen->page(), 2); // the screen itself goes nowhere
    }

    void nextWhileSlidingTargetsThePageAfterTheNearest()
    {
        auto screen = shown(std::make_unique<OnboardingScreen>([] {}));
        click(screen->primaryButton());
        click(screen->primaryButton()); // still near page 0
        QTRY_VERIFY(!screen->pager()->isAnimating());
        QCOMPARE(screen->page(), 1);
        QCOMPARE(screen->pager()->position(), 1.0);
    }

    void swipingToTheLastPageChangesTheLabel()
    {
        auto screen = shown(std::make_unique<OnboardingScreen>([] {}));
        QWidget *pager = screen->pager();
        const int w = pager->width();
        const int y = pager->height() / 2;
        for (int i = 0; i < 2; ++i) {
            QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(w * 9 / 10, y));
            QTest::mouseMove(pager, QPoint(w / 2, y));
            QTest::mouseMove(pager, QPoint(w / 10, y));
            QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(w / 10, y));
            QTRY_VERIFY(!screen->pager()->isAnimating());
        }
        QCOMPARE(screen->page(), 2);
        QCOMPARE(screen->primaryButton()->label(), QStringLiteral("Get started"));
    }

    void skipFinishesOnEveryPage()
    {
        int finished = 0;
        auto screen = shown(std::make_unique<OnboardingScreen>([&] { ++finished; }));
        click(screen->skipButton());
        QCOMPARE(finished, 1);
        screen->pager()->jumpToPage(2);
        QCOMPARE(screen->page(), 2);
        click(screen->skipButton());
        click(screen->skipButton());
        QCOMPARE(finished, 3); // each tap reports; the owner decides what a second one means
    }

    void pagesSayWhatTheProductDoes()
    {
        const auto &pages = OnboardingScreen::pages();
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[0].icon, QStringLiteral("eye_closed"));
        QCOMPARE(pages[1].title, QStringLiteral("One tap.\nA clear answer."));
        QCOMPARE(pages[2].body,
                 QStringLiteral("Everything runs on your phone \u2014 we can't see your data. You're "
                                "always in control of what Kavandor can access."));
    }

    // ---- priming

    void footerCountsTheDecidedSteps()
    {
        PendingAnswer notifications;
        PrimingRequests requests;
        requests.requestNotifications = [&] { return notifications.wait(); };
        requests.requestLocation = []() -> QCoro::Task<bool> { co_return true; };
        auto screen = shown(std::make_unique<PermissionPrimingScreen>(
            [] {}, requests, PermissionPrimingScreen::platformSteps()));
        auto *progress = screen->findChild<QLabel *>(QStringLiteral("primingProgress"));
        auto *run = screen->findChild<BrandButton *>(QStringLiteral("primingRunFirstCheck"));
        QVERIFY(progress && run);
        QCOMPARE(progress->text(), QStringLiteral("0 of 2 decided \u00B7 change anytime in Settings"));
        QVERIFY(progress->isVisible() && !run->isVisible());
        QVERIFY(!screen->findChild<GlassSectionHeader *>()); // no step opens the settings here

        // Allow, then refused: the step shows as skipped.
        QWidget *notificationCard = card(screen.get(), QStringLiteral("notifications"));
        click(notificationCard->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QCOMPARE(screen->stateOf(QStringLiteral("notifications")), PrimingStepState::requesting);
        QTRY_VERIFY(notificationCard->findChild<BrandButton *>(QStringLiteral("primingAllow"))->isLoading());
        auto *skip = notificationCard->findChild<TextLinkButton *>(QStringLiteral("primingSkip"));
        QVERIFY(!skip->isEnabled());
        // A second Allow or a Skip while the request runs changes nothing.
        click(notificationCard->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QTest::mouseClick(skip, Qt::LeftButton);
        QCOMPARE(notifications.asked, 1);
        QCOMPARE(screen->stateOf(QStringLiteral("notifications")), PrimingStepState::requesting);

        notifications.answer(false);
        QTRY_COMPARE(screen->stateOf(QStringLiteral("notifications")), PrimingStepState::skipped);
        QTRY_COMPARE(noteOf(notificationCard),
                     QStringLiteral("Skipped \u2014 you can enable later in Settings"));
        QCOMPARE(progress->text(), QStringLiteral("1 of 2 decided \u00B7 change anytime in Settings"));

        // Allow, granted: the "On" pill, and every core step is decided.
        QWidget *locationCard = card(screen.get(), QStringLiteral("location"));
        click(locationCard->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QTRY_COMPARE(screen->stateOf(QStringLiteral("location")), PrimingStepState::granted);
        QTRY_VERIFY(locationCard->findChild<QWidget *>(QStringLiteral("primingGranted")));
        QTRY_VERIFY(run->isVisible());
        QVERIFY(!progress->isVisible());
    }

    void failingRequestEndsSkipped()
    {
        PendingAnswer notifications;
        PrimingRequests requests;
        requests.requestNotifications = [&] { return notifications.wait(); };
        auto screen = shown(std::make_unique<PermissionPrimingScreen>(
            [] {}, requests, PermissionPrimingScreen::platformSteps()));
        click(card(screen.get(), QStringLiteral("notifications"))
                  ->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        notifications.raise();
        QTRY_COMPARE(screen->stateOf(QStringLiteral("notifications")), PrimingStepState::skipped);

        // A step without a request of its own (here: location) fails the same way.
        click(card(screen.get(), QStringLiteral("location"))
                  ->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QTRY_COMPARE(screen->stateOf(QStringLiteral("location")), PrimingStepState::skipped);
    }

    void skippingBothThenRunFinishesOnce()
    {
        int finished = 0;
        auto screen = shown(std::make_unique<PermissionPrimingScreen>(
            [&] { ++finished; }, PrimingRequests{}, PermissionPrimingScreen::platformSteps()));
        for (const QString &id : {QStringLiteral("notifications"), QStringLiteral("location")})
            click(card(screen.get(), id)->findChild<TextLinkButton *>(QStringLiteral("primingSkip")));
        auto *run = screen->findChild<BrandButton *>(QStringLiteral("primingRunFirstCheck"));
        QTRY_VERIFY(run->isVisible());
        click(run);
        click(screen->findChild<TextLinkButton *>(QStringLiteral("primingSkipForNow")));
        QCOMPARE(finished, 1);
        QCOMPARE(m_store->getBool(QStringLiteral("permissions_primed")), std::optional<bool>(true));
    }

    void skipForNowTwiceFinishesOnce()
    {
        int finished = 0;
        auto screen = shown(std::make_unique<PermissionPrimingScreen>([&] { ++finished; }));
        auto *skipAll = screen->findChild<TextLinkButton *>(QStringLiteral("primingSkipForNow"));
        click(skipAll);
        click(skipAll);
        QCOMPARE(finished, 1);
        QCOMPARE(m_store->getBool(QStringLiteral("permissions_primed")), std::optional<bool>(true));
    }

    void stepsThatOpenTheSettings()
    {
        const QList<PrimingStep> steps{
            {QStringLiteral("notifications"), QStringLiteral("bell"), QStringLiteral("Notifications"),
             QStringLiteral("b"), QStringLiteral("Allow"), false},
            {QStringLiteral("usage_access"), QStringLiteral("chart"), QStringLiteral("Usage access"),
             QStringLiteral("b"), QStringLiteral("Open Settings"), true},
            {QStringLiteral("mystery"), QStringLiteral("chart"), QStringLiteral("Mystery"),
             QStringLiteral("b"), QStringLiteral("Allow"), false},
        };
        // The real requests: the special accesses answer false at once on this platform.
        auto screen =
            shown(std::make_unique<PermissionPrimingScreen>([] {}, PrimingRequests::production(), steps));
        QVERIFY(screen->findChild<GlassSectionHeader *>());

        QWidget *usage = card(screen.get(), QStringLiteral("usage_access"));
        click(usage->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QTRY_COMPARE(screen->stateOf(QStringLiteral("usage_access")), PrimingStepState::openedSettings);
        QTRY_COMPARE(noteOf(usage),
                     QStringLiteral("Opened system Settings \u2014 finish turning it on there."));

        click(card(screen.get(), QStringLiteral("mystery"))
                  ->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QTRY_COMPARE(screen->stateOf(QStringLiteral("mystery")), PrimingStepState::skipped);
        // The advanced step does not count: one core step is still open.
        QVERIFY(!screen->allCoreDecided());
        QCOMPARE(screen->progressText(), QStringLiteral("1 of 2 decided \u00B7 change anytime in Settings"));
    }

    // A step whose permission does not exist here says so, offers nothing and counts as decided; the
    // real requests read the permission logic's status (no position source here: no location).
    void stepThatDoesNotExistHere_data()
    {
        QTest::addColumn<bool>("production");
        QTest::newRow("scripted") << false;
        QTest::newRow("real requests, no position source") << true;
    }

    void stepThatDoesNotExistHere()
    {
        QFETCH(bool, production);
        PrimingRequests requests = production ? PrimingRequests::production() : PrimingRequests{};
        if (!production)
            requests.available = [](QString id) -> QCoro::Task<bool> {
                co_return id != QLatin1String("location");
            };
        int asked = 0;
        requests.requestLocation = [&asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        };
        auto screen = shown(std::make_unique<PermissionPrimingScreen>(
            [] {}, requests, PermissionPrimingScreen::platformSteps()));
        QTRY_COMPARE(screen->stateOf(QStringLiteral("location")), PrimingStepState::notAvailable);
        QWidget *location = card(screen.get(), QStringLiteral("location"));
        QTRY_COMPARE(noteOf(location), QStringLiteral("Not available on this system"));
        QTRY_VERIFY(!location->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        QVERIFY(!location->findChild<QWidget *>(QStringLiteral("primingGranted")));
        QCOMPARE(screen->stateOf(QStringLiteral("notifications")), PrimingStepState::idle);
        QCOMPARE(screen->progressText(), QStringLiteral("1 of 2 decided \u00B7 change anytime in Settings"));
        QCOMPARE(asked, 0);
    }

    void answerAfterTheScreenWentIsDropped()
    {
        PendingAnswer notifications;
        PrimingRequests requests;
        requests.requestNotifications = [&] { return notifications.wait(); };
        auto screen = shown(std::make_unique<PermissionPrimingScreen>(
            [] {}, requests, PermissionPrimingScreen::platformSteps()));
        click(card(screen.get(), QStringLiteral("notifications"))
                  ->findChild<BrandButton *>(QStringLiteral("primingAllow")));
        screen.reset();
        notifications.answer(true);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestOnboardingScreens)
#include "tst_onboarding_screens.moc"
