// The digital footprint, social media monitor and privacy protection screens over the fake backend:
// what each tab shows for the provider's states (failures as failures, the checks that cannot run
// here as unavailable), the Start Scan, removal and add-account flows, which profile links open, the
// keyboard (Tab order, Enter, Escape back), and render checks in both themes.
#include "core/preference_store.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/digital_footprint_provider.h"
#include "providers/privacy_provider.h"
#include "providers/social_media_provider.h"
#include "screens/footprint/digital_footprint_screen.h"
#include "screens/privacy/privacy_protection_screen.h"
#include "screens/social_media/social_media_screen.h"
#include "services/security/social_media_monitor_service.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString ScanPath = QStringLiteral("/api/v1/footprint/scan");
const QString BrokersPath = QStringLiteral("/api/v1/footprint/brokers");
const QString RemovalPath = QStringLiteral("/api/v1/footprint/removal");
const QString UsernamePath = QStringLiteral("/api/v1/social/username-scan");
const QString TrackersPath = QStringLiteral("/api/v1/apps/trackers");

QJsonObject foundBroker(int n, bool optOut = true)
{
    return {{"found", true},
            {"broker_id", QStringLiteral("b%1").arg(n)},
            {"broker_name", QStringLiteral("Broker %1").arg(n)},
            {"broker_url", QStringLiteral("broker%1.example").arg(n)},
            {"category", n % 2 ? "people_search" : "marketing"},
            {"opt_out_method", optOut ? "web_form" : "none"},
            {"opt_out_difficulty", "medium"},
            {"data_types", QJsonArray{"name", "address", "phone", "email", "age"}}};
}

QJsonObject scanWith(int brokers, double risk = 37.5)
{
    QJsonArray findings;
    for (int i = 1; i <= brokers; ++i)
        findings.append(foundBroker(i, i != 1));
    return {{"id", "scan-1"},
            {"status", "completed"},
            {"risk_score", risk},
            {"broker_findings", findings},
            {"exposures", QJsonArray{QJsonObject{{"type", "email"}}}}};
}

const QJsonArray Catalogue{
    QJsonObject{
        {"id", "c1"}, {"name", "PeopleFinder"}, {"category", "people_search"}, {"opt_out_method", "form"}},
    QJsonObject{{"id", "c2"}, {"name", "AdReach"}, {"category", "advertising"}, {"opt_out_method", "none"}},
    QJsonObject{{"id", "c3"}, {"name", "Finder Two"}, {"category", "people_search"}}};

QJsonObject presence(const char *platform, const char *status, const QString &url = {})
{
    return {{"platform", platform},
            {"url", url.isEmpty() ? QStringLiteral("https://%1.example/jane").arg(platform) : url},
            {"status", status}};
}

QString viewStateOf(QWidget *root, int index = 0)
{
    const QList<StateView *> views = root->findChildren<StateView *>();
    QStringList states;
    for (StateView *view : views)
        if (view->isVisibleTo(root))
            states << view->viewStateText();
    return states.value(index);
}

template<class T> T *named(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

} // namespace

class TestExposureScreens : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};
    std::unique_ptr<Navigator> navigator;

    void showHome(QWidget *screen)
    {
        navigator->setHome(screen);
        navigator->show();
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
    }

    void showTab(FeatureScreen *screen, int index)
    {
        screen->tabPage()->animateToTab(index);
        QTest::qWait(350);
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void init()
    {
        env.setUp();
        env.backend().on("GET", BrokersPath, FakeResponse::json(Catalogue));
        env.backend().on(
            "GET", TrackersPath,
            FakeResponse::json(QJsonObject{
                {"trackers", QJsonArray{QJsonObject{{"name", "AdNet"},
                                                    {"company", "AdNet Inc"},
                                                    {"category", "advertising"},
                                                    {"data_types", QJsonArray{"device_id", "location"}}},
                                        QJsonObject{{"name", "Metrics"}, {"category", "analytics"}}}}}));
        navigator = std::make_unique<Navigator>();
        navigator->resize(420, 860);
    }

    void cleanup()
    {
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.tearDown();
    }

    // Start Scan asks for an address first; a full name of three words sends its first and last word.
    void startScanFromTheKeyboard()
    {
        env.backend().on("POST", ScanPath, FakeResponse::json(scanWith(2)));
        DigitalFootprintProvider provider;
        auto *screen = new DigitalFootprintScreen(provider);
        showHome(screen);
        QTRY_VERIFY(provider.catalogueLoaded());

        screen->emailField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(screen->emailField(), Qt::Key_Return);
        QTRY_COMPARE(navigator->snackBars()->currentText(), QStringLiteral("Please enter an email address"));
        QCOMPARE(env.backend().count("POST", ScanPath), 0);

        QTest::keyClicks(screen->emailField(), QStringLiteral("ana@example.com"));
        QTest::keyClick(screen->emailField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->nameField());
        QTest::keyClicks(screen->nameField(), QStringLiteral("Ana Maria Lopez"));
        QTest::keyClick(screen->nameField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->phoneField());
        QTest::keyClick(screen->phoneField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->startScanButton());
        QTest::keyClick(screen->startScanButton(), Qt::Key_Space);
        QTRY_VERIFY(provider.lastScanResult());
        const QJsonObject sent = env.backend().requests("POST", ScanPath).first().json().toObject();
        QCOMPARE(sent.value("first_name").toString(), QStringLiteral("Ana"));
        QCOMPARE(sent.value("last_name").toString(), QStringLiteral("Lopez"));
        QCOMPARE(sent.value("full_name").toString(), QStringLiteral("Ana Lopez"));
        QVERIFY(!sent.contains("phone"));
        QTRY_VERIFY(kav::app::textWithin(screen).contains(QStringLiteral("Your data is moderately exposed")));
        QVERIFY(kav::app::textWithin(screen).contains(QStringLiteral("63")));

        // Escape leaves the page.
        navigator->push(new DigitalFootprintScreen(provider), QStringLiteral("footprint"));
        QTRY_COMPARE(navigator->routeCount(), 2);
        QTest::keyClick(navigator->topRouteWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->routeCount(), 1);
    }

    // Seven found brokers: five cards, and Remove All asks for all seven; the broker without an
    // opt-out has no Remove button, but its sheet still offers the removal request.
    void foundBrokersAndRemoval()
    {
        env.backend().on("POST", ScanPath, FakeResponse::json(scanWith(7)));
        env.backend().on("POST", RemovalPath,
                         FakeResponse::json(QJsonObject{{"id", "rm"}, {"status", "rejected"}}));
        DigitalFootprintProvider provider;
        await(provider.scan(QStringLiteral("ana@example.com")));
        auto *screen = new DigitalFootprintScreen(provider);
        showHome(screen);
        QTRY_VERIFY(provider.catalogueLoaded());
        int shown = 0;
        for (int i = 1; i <= 7; ++i)
            shown += named<GlassCard>(screen, QStringLiteral("broker_b%1").arg(i)) ? 1 : 0;
        QCOMPARE(shown, DigitalFootprintScreen::FoundShown);
        const auto removeButtons = [](QWidget *card) {
            int count = 0;
            for (const QAbstractButton *button : card->findChildren<QAbstractButton *>())
                count += button->accessibleName().startsWith(QStringLiteral("Remove from ")) ? 1 : 0;
            return count;
        };
        QWidget *first = named<GlassCard>(screen, QStringLiteral("broker_b1"));
        QCOMPARE(removeButtons(first), 0);
        QCOMPARE(removeButtons(named<GlassCard>(screen, QStringLiteral("broker_b2"))), 1);
        QVERIFY(kav::app::textWithin(first).contains(QStringLiteral("Difficulty: 50%")));

        screen->confirmRemoveAll();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("remove_from_all"));
        QVERIFY(kav::app::textWithin(navigator->topRouteWidget())
                    .contains(QStringLiteral("Request removal from 7 data brokers?")));
        navigator->pop();
        QTRY_COMPARE(navigator->routeCount(), 1);

        screen->showBroker(provider.lastScanResult()->brokers.first());
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("broker_details"));
        auto *request =
            named<QAbstractButton>(navigator->topRouteWidget(), QStringLiteral("requestDataRemoval"));
        QVERIFY(request && request->isEnabled());
        QVERIFY(kav::app::textWithin(navigator->topRouteWidget()).contains(QStringLiteral("Has Opt-Out")));
        request->click();
        QTRY_COMPARE(provider.requests().size(), 1);
        QTRY_COMPARE(navigator->routeCount(), 1);
        QTRY_COMPARE(screen->tabPage()->currentIndex(), 2);
        // A rejected request counts as submitted and is listed under neither heading.
        QTRY_VERIFY(kav::app::textWithin(screen).contains(QStringLiteral("Submitted")));
        QVERIFY(!kav::app::textWithin(screen->tabPage()->tab(2).child).contains(QStringLiteral("PENDING")));
        QVERIFY(!kav::app::textWithin(screen->tabPage()->tab(2).child).contains(QStringLiteral("Rejected")));
    }

    // Failures show as failures: a catalogue that failed to load is an error with Retry, never "No Data
    // Brokers"; a scan the backend reports as failed gives no score; a failed removal says so.
    void footprintFailures()
    {
        env.backend().on("GET", BrokersPath, FakeResponse::json(QJsonObject{{"message", "Denied"}}, 403));
        env.backend().on(
            "POST", ScanPath,
            FakeResponse::json(QJsonObject{{"id", "s"}, {"status", "failed"}, {"risk_score", 0}}));
        env.backend().on("POST", RemovalPath,
                         FakeResponse::json(QJsonObject{{"message", "Broker offline"}}, 400));
        DigitalFootprintProvider provider;
        await(provider.scan(QStringLiteral("ana@example.com")));
        auto *screen = new DigitalFootprintScreen(provider);
        showHome(screen);
        QTRY_VERIFY(provider.catalogueError());
        const QString scanTexts = kav::app::textWithin(screen->tabPage()->tab(0).child);
        QVERIFY(!scanTexts.contains(QStringLiteral("Privacy Score")));
        QVERIFY(!scanTexts.contains(QStringLiteral("Your data exposure is minimal")));
        showTab(screen, 1);
        QTRY_COMPARE(viewStateOf(screen->tabPage()->tab(1).child), QStringLiteral("error"));
        QVERIFY(!kav::app::textWithin(screen->tabPage()->tab(1).child)
                     .contains(QStringLiteral("No Data Brokers")));

        DataBroker broker;
        broker.id = QStringLiteral("b");
        broker.name = QStringLiteral("Broker B");
        screen->requestRemoval(broker, true);
        QTRY_COMPARE(navigator->snackBars()->currentText(),
                     QStringLiteral("Failed to request removal from Broker B: Broker offline"));
        QVERIFY(provider.requests().isEmpty());
    }

    // Found profiles open only over http or https, and a link that cannot be opened says so.
    void presenceCards()
    {
        env.backend().on(
            "POST", UsernamePath,
            FakeResponse::json(QJsonObject{
                {"username", "jane"},
                {"results",
                 QJsonArray{presence("a", "not_found"), presence("b", "found"), presence("c", "blocked"),
                            presence("d", "found", QStringLiteral("javascript:alert(1)"))}}}));
        SocialMediaProvider provider;
        auto *screen = new SocialMediaScreen(provider);
        showHome(screen);
        QTRY_VERIFY(!provider.isLoading());
        QTest::keyClicks(screen->usernameField(), QStringLiteral("  jane "));
        QTest::keyClick(screen->usernameField(), Qt::Key_Return);
        QTRY_VERIFY(provider.usernameScanResult());
        QTRY_VERIFY(named<GlassCard>(screen, QStringLiteral("presence_b")));
        // A card is found as soon as it is made; the texts count once they are shown.
        QTRY_VERIFY(kav::app::textWithin(screen).contains(QStringLiteral("Found on 2 of 4 platforms")));
        const QString texts = kav::app::textWithin(screen);
        QVERIFY(texts.contains(QStringLiteral("@jane · 1 couldn't be checked")));
        QCOMPARE(named<GlassCard>(screen, QStringLiteral("presence_b"))->focusPolicy() & Qt::TabFocus,
                 Qt::TabFocus);
        QCOMPARE(named<GlassCard>(screen, QStringLiteral("presence_d"))->focusPolicy() & Qt::TabFocus,
                 Qt::NoFocus);
        QCOMPARE(named<GlassCard>(screen, QStringLiteral("presence_a"))->focusPolicy() & Qt::TabFocus,
                 Qt::NoFocus);

        // Nothing here handles links: the page says it could not open it.
        QWidget *found = named<GlassCard>(screen, QStringLiteral("presence_b"));
        found->setFocus(Qt::TabFocusReason);
        QTest::keyClick(found, Qt::Key_Return);
        QTRY_COMPARE(navigator->snackBars()->currentText(),
                     QStringLiteral("Couldn't open https://b.example/jane"));
    }

    // The accounts: added from the sheet exactly as typed, removed at once, the status card counting
    // them, and the checks without a source unavailable with their reasons.
    void accountsAndUnavailableChecks()
    {
        SocialMediaProvider provider;
        auto *screen = new SocialMediaScreen(provider);
        showHome(screen);
        QTRY_VERIFY(!provider.isLoading());
        QVERIFY(kav::app::textWithin(screen).contains(QStringLiteral(
            "No live analysis backend, so accounts can't be checked for impersonation, privacy or "
            "exposure.")));
        screen->openAddSheet();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("add_social_account"));
        QWidget *sheet = navigator->topRouteWidget();
        QVERIFY(screen->selectedPlatform() == SocialPlatform::twitter);
        named<QAbstractButton>(sheet, QStringLiteral("platformChip_linkedin"))->click();
        QVERIFY(screen->selectedPlatform() == SocialPlatform::linkedin);
        auto *field = named<QLineEdit>(sheet, QStringLiteral("addAccountField"));
        named<QAbstractButton>(sheet, QStringLiteral("addAccountSubmit"))->click(); // empty: nothing
        QTest::qWait(50);
        QVERIFY(provider.accounts().isEmpty());
        field->setText(QStringLiteral("  "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(provider.accounts().size(), 1);
        QCOMPARE(provider.accounts().first().username, QStringLiteral("  "));
        QTRY_COMPARE(navigator->routeCount(), 1);
        QTRY_VERIFY(kav::app::textWithin(screen).contains(QStringLiteral("1 account saved on this device.")));

        showTab(screen, 1);
        QTRY_VERIFY(named<GlassCard>(screen, QStringLiteral("account_linkedin_  ")));
        for (const auto &[tab, title] :
             {std::pair{2, "Impersonation Detection Unavailable"},
              std::pair{3, "Privacy Analysis Unavailable"}, std::pair{4, "Exposure Scan Unavailable"}}) {
            QWidget *body = screen->tabPage()->tab(tab).child;
            QCOMPARE(viewStateOf(body), QStringLiteral("unavailable"));
            QVERIFY2(kav::app::textWithin(body).contains(QString::fromLatin1(title)), title);
            QVERIFY(!kav::app::textWithin(body).contains(QStringLiteral("No Exposures Found")));
        }
        // Scanning every account keeps each card's Scan button usable.
        bool checkedWhileScanning = false;
        const auto connection = connect(&provider, &SocialMediaProvider::changed, screen, [&] {
            if (!provider.isScanning())
                return;
            screen->refresh();
            auto *scan =
                named<GlassCard>(screen, QStringLiteral("account_linkedin_  "))->findChild<TintButton *>();
            checkedWhileScanning = scan && scan->isEnabled() && scan->text() == QStringLiteral("Scan");
        });
        await(provider.scanAllAccounts());
        disconnect(connection);
        QVERIFY(checkedWhileScanning);
        QTest::keyClick(screen, Qt::Key_Escape); // the home route stays
        QCOMPARE(navigator->routeCount(), 1);
    }

    // Saved accounts that cannot be read are left alone, and the Accounts tab says that changes made now
    // will not be kept, instead of showing an empty list as if nothing had been saved.
    void unreadableSavedAccounts()
    {
        PreferenceStore::instance().setString(SocialMediaMonitorService::AccountsKey, QStringLiteral("[{"));
        SocialMediaProvider provider;
        auto *screen = new SocialMediaScreen(provider);
        showHome(screen);
        QTRY_VERIFY(provider.savesHeldBack());
        showTab(screen, 1);
        QTRY_VERIFY(named<StateView>(screen, QStringLiteral("accountsNotSaved")));
        QCOMPARE(named<StateView>(screen, QStringLiteral("accountsNotSaved"))->viewStateText(),
                 QStringLiteral("error"));
        await(provider.addAccount(SocialPlatform::tiktok, QStringLiteral("ana")));
        QCOMPARE(PreferenceStore::instance().getString(SocialMediaMonitorService::AccountsKey),
                 QStringLiteral("[{"));
    }

    void trackerCatalogue()
    {
        PrivacyProvider provider;
        auto *screen = new PrivacyProtectionScreen(provider);
        showHome(screen);
        QTRY_VERIFY(!provider.trackers().isEmpty());
        QTRY_VERIFY(kav::app::textWithin(screen).contains(QStringLiteral("2 known trackers")));
        QVERIFY(kav::app::textWithin(screen).contains(QStringLiteral("Collects: device_id, location")));
        QVERIFY(kav::app::textWithin(screen).contains(QStringLiteral("Unknown")));

        env.backend().on("GET", TrackersPath, FakeResponse::json(QJsonObject{{"message", "Down"}}, 403));
        env.clock().advance(std::chrono::hours(25));
        await(provider.loadTrackers());
        // A catalogue that did not load is unavailable, not an error to retry: the next opening loads it.
        QTRY_COMPARE(viewStateOf(screen->tabPage()->tab(0).child), QStringLiteral("unavailable"));
        auto *failed = screen->tabPage()->tab(0).child->findChild<StateView *>();
        QCOMPARE(failed->title(), QStringLiteral("Tracker Catalogue Unavailable"));
        QCOMPARE(failed->message(), QStringLiteral("Tracker catalogue unavailable: Down"));
        QVERIFY(kav::app::textWithin(screen).contains(
            QStringLiteral("Tracker Catalogue Unavailable, Tracker catalogue unavailable: Down")));
        QVERIFY(!failed->findChild<QWidget *>(QStringLiteral("stateRetry")));
        showTab(screen, 1);
        QVERIFY(kav::app::textWithin(screen->tabPage()->tab(1).child)
                    .contains(QStringLiteral("Review per-app permissions")));
    }

    // Every tab of each page opens from its bar item with Enter, and Escape leaves the page.
    void tabsAndEscapeFromTheKeyboard_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("footprint") << 0;
        QTest::newRow("social media") << 1;
        QTest::newRow("privacy") << 2;
    }
    void tabsAndEscapeFromTheKeyboard()
    {
        QFETCH(int, page);
        DigitalFootprintProvider footprint;
        SocialMediaProvider social;
        PrivacyProvider privacy;
        showHome(new QWidget);
        FeatureScreen *screen = nullptr;
        if (page == 0)
            screen = new DigitalFootprintScreen(footprint);
        else if (page == 1)
            screen = new SocialMediaScreen(social);
        else
            screen = new PrivacyProtectionScreen(privacy);
        navigator->push(screen, QStringLiteral("page"));
        QTRY_COMPARE(navigator->topRouteWidget(), screen);
        const QList<GlassTabItem *> items = screen->tabPage()->tabItems();
        QCOMPARE(items.size(), QList<int>({3, 5, 2}).at(page));
        for (int i = items.size() - 1; i >= 0; --i) {
            items.at(i)->setFocus(Qt::TabFocusReason);
            QVERIFY(items.at(i)->hasFocus());
            QTest::keyClick(items.at(i), Qt::Key_Return);
            QTRY_COMPARE(screen->tabPage()->currentIndex(), i);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->routeCount(), 1);
    }

    // The username field and its button from the keyboard: Tab reaches the button, Space scans, and the
    // focus stays on the page while the button is busy.
    void usernameScanFromTheKeyboard()
    {
        env.backend().on("POST", UsernamePath,
                         FakeResponse::json(QJsonObject{
                             {"username", "jane"}, {"results", QJsonArray{presence("GitHub", "found")}}}));
        SocialMediaProvider provider;
        auto *screen = new SocialMediaScreen(provider);
        showHome(screen);
        QTRY_VERIFY(!provider.isLoading());
        screen->usernameField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(screen->usernameField(), QStringLiteral("jane"));
        QTest::keyClick(screen->usernameField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->scanButton());
        QTest::keyClick(screen->scanButton(), Qt::Key_Space);
        QTRY_VERIFY(provider.usernameScanResult());
        QVERIFY(QApplication::focusWidget() == screen->scanButton() ||
                QApplication::focusWidget() == screen->usernameField());
        QCOMPARE(env.backend().count("POST", UsernamePath), 1);
    }

    void renders_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::newRow("light") << int(Brightness::Light);
        QTest::newRow("dark") << int(Brightness::Dark);
    }
    void renders()
    {
        QFETCH(int, brightness);
        const auto theme = Brightness(brightness);
        env.backend().on("POST", ScanPath, FakeResponse::json(scanWith(3)));
        env.backend().on("POST", RemovalPath,
                         FakeResponse::json(QJsonObject{{"id", "rm"}, {"status", "in_progress"}}));
        env.backend().on(
            "POST", UsernamePath,
            FakeResponse::json(QJsonObject{
                {"username", "jane"},
                {"results", QJsonArray{presence("GitHub", "found"), presence("Reddit", "not_found"),
                                       presence("Twitch", "blocked")}}}));
        DigitalFootprintProvider footprint;
        await(footprint.init());
        await(footprint.scan(QStringLiteral("ana@example.com")));
        await(footprint.requestRemoval(footprint.brokers().first()));
        const auto onTab = [](int index) {
            return [index](QWidget *screen) {
                static_cast<FeatureScreen *>(screen)->tabPage()->animateToTab(index);
            };
        };
        kav::test::renderScreenShots(QStringLiteral("footprint-scan"), theme,
                                     [&] { return new DigitalFootprintScreen(footprint); },
                                     {{QStringLiteral("Your data is moderately exposed"),
                                       QStringLiteral("Privacy Score"), QStringLiteral("Broker 2")}});
        kav::test::renderScreenShots(
            QStringLiteral("footprint-brokers"), theme, [&] { return new DigitalFootprintScreen(footprint); },
            {{QStringLiteral("Finder Two"), QStringLiteral("AdReach")}}, onTab(1));
        kav::test::renderScreenShots(
            QStringLiteral("footprint-requests"), theme,
            [&] { return new DigitalFootprintScreen(footprint); },
            {{QStringLiteral("Submitted"), QStringLiteral("0 days pending")}}, onTab(2));
        DigitalFootprintProvider empty;
        kav::test::renderScreenShots(
            QStringLiteral("footprint-requests-empty"), theme,
            [&] { return new DigitalFootprintScreen(empty); },
            {{QStringLiteral("No Removal Requests")}, QStringLiteral("empty")}, onTab(2));

        SocialMediaProvider social;
        await(social.initialize());
        await(social.addAccount(SocialPlatform::instagram, QStringLiteral("ana.l")));
        await(social.scanUsername(QStringLiteral("jane")));
        kav::test::renderScreenShots(QStringLiteral("social-username"), theme,
                                     [&] { return new SocialMediaScreen(social); },
                                     {{QStringLiteral("Found on 1 of 3 platforms"),
                                       QStringLiteral("Couldn't check (blocked or unreachable)")}});
        kav::test::renderScreenShots(
            QStringLiteral("social-accounts"), theme, [&] { return new SocialMediaScreen(social); },
            {{QStringLiteral("@ana.l"), QStringLiteral("Monitoring Not Connected")}}, onTab(1));
        kav::test::renderScreenShots(
            QStringLiteral("social-exposure"), theme, [&] { return new SocialMediaScreen(social); },
            {{QStringLiteral("Exposure Scan Unavailable")}, QStringLiteral("unavailable")}, onTab(4));

        PrivacyProvider privacy;
        kav::test::renderScreenShots(QStringLiteral("privacy-trackers"), theme,
                                     [&] { return new PrivacyProtectionScreen(privacy); },
                                     {{QStringLiteral("2 known trackers"), QStringLiteral("AdNet Inc")}});
        kav::test::renderScreenShots(
            QStringLiteral("privacy-camera"), theme, [&] { return new PrivacyProtectionScreen(privacy); },
            {{QStringLiteral("Watch the on-screen indicators")}}, onTab(1));

        // The failed and empty states: the backend refuses the catalogue and the username scan, and has
        // no trackers.
        env.backend().on("GET", BrokersPath,
                         FakeResponse::json(QJsonObject{{"message", "Service unavailable"}}, 403));
        env.backend().on("GET", TrackersPath, FakeResponse::json(QJsonObject{{"trackers", QJsonArray{}}}));
        env.backend().on("POST", UsernamePath,
                         FakeResponse::json(QJsonObject{{"message", "Too many scans"}}, 400));
        env.clock().advance(std::chrono::hours(25)); // past the client's cache of the earlier answers
        DigitalFootprintProvider failing;
        kav::test::renderScreenShots(
            QStringLiteral("footprint-brokers-error"), theme,
            [&] { return new DigitalFootprintScreen(failing); },
            {{QStringLiteral("Failed to load data brokers: Service unavailable")}, QStringLiteral("error")},
            onTab(1));
        PrivacyProvider none;
        kav::test::renderScreenShots(
            QStringLiteral("privacy-trackers-empty"), theme,
            [&] { return new PrivacyProtectionScreen(none); },
            {{QStringLiteral("No Trackers in Catalogue")}, QStringLiteral("unavailable")});
        // While the catalogue is on its way.
        env.backend().on(
            "GET", TrackersPath,
            FakeResponse::json(QJsonObject{{"trackers", QJsonArray{}}}).after(std::chrono::seconds(30)));
        env.clock().advance(std::chrono::hours(25));
        PrivacyProvider waiting;
        kav::test::renderScreenShots(
            QStringLiteral("privacy-trackers-loading"), theme,
            [&] { return new PrivacyProtectionScreen(waiting); },
            {{QStringLiteral("Loading the tracker catalogue...")}, QStringLiteral("loading")});
        // A catalogue the backend refuses.
        env.backend().on("GET", TrackersPath, FakeResponse::json(QJsonObject{{"message", "Down"}}, 403));
        env.clock().advance(std::chrono::hours(25));
        PrivacyProvider unloaded;
        kav::test::renderScreenShots(
            QStringLiteral("privacy-trackers-failed"), theme,
            [&] { return new PrivacyProtectionScreen(unloaded); },
            {{QStringLiteral("Tracker Catalogue Unavailable, Tracker catalogue unavailable: Down")},
             QStringLiteral("unavailable")});
        SocialMediaProvider refused;
        await(refused.scanUsername(QStringLiteral("jane")));
        kav::test::renderScreenShots(QStringLiteral("social-username-error"), theme,
                                     [&] { return new SocialMediaScreen(refused); },
                                     {{QStringLiteral("Too many scans")}});
    }
};

QTEST_MAIN(TestExposureScreens)
#include "tst_exposure_screens.moc"
