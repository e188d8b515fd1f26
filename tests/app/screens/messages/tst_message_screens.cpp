// The message check screens over the fake backend: the SMS Check tab from the keyboard and what a
// failed check leaves on the Stats tab, the scam check with the backend down and with picked files,
// VIPs added and messages analysed on the executive protection page, the small display rules, and
// render checks in the light and dark themes.
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/glass_tab_page.h"
#include "providers/executive_protection_provider.h"
#include "providers/scam_detection_provider.h"
#include "providers/sms_provider.h"
#include "screens/enterprise/executive_protection_screen.h"
#include "screens/scam/scam_detection_screen.h"
#include "screens/sms_protection/sms_protection_screen.h"
#include "services/platform/sms_platform_service.h"
#include "widgets/links/url_widgets.h"
#include "widgets/sms/sms_widgets.h"

#include "support/endpoint_fixture.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString SmsPath = QStringLiteral("/api/v1/sms/analyze");
const QString ScamPath = QStringLiteral("/api/v1/scam/analyze");

QJsonObject smsVerdict()
{
    return QJsonObject{
        {"is_threat", true},
        {"threat_level", "critical"},
        {"threat_type", "bank_fraud"},
        {"confidence", 0.876},
        {"description", "Asks for the card PIN"},
        {"recommendations", QJsonArray{"Do not reply"}},
        {"urls",
         QJsonArray{QJsonObject{{"url", "http://bit.ly/x"}, {"is_malicious", true}, {"is_shortened", true}}}},
        {"intent_analysis", QJsonObject{{"urgency", 0.9}, {"financial_data", true}}},
        {"analyzed_at", "2026-03-01T10:15:30Z"}};
}

template<typename T> T *child(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

QString labelText(QWidget *root, const QString &name)
{
    auto *label = child<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace

class TestMessageScreens : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<SmsPlatformService> bridge;
    QTemporaryDir files;

    void showHome(QWidget *screen)
    {
        navigator->setHome(screen);
        navigator->show();
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void init()
    {
        env.setUp();
        env.backend().on(
            "GET", QStringLiteral("/api/v1/scam/patterns"),
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("messages/scam_patterns.json"))));
        bridge = std::make_unique<SmsPlatformService>();
        navigator = std::make_unique<Navigator>();
        navigator->resize(420, 860);
    }

    void cleanup()
    {
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bridge.reset();
        env.tearDown();
    }

    void displayRules()
    {
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
        const QList<QPair<qint64, QString>> ages{{-3600, "Just now"},   {59, "Just now"},
                                                 {59 * 60, "59m ago"},  {23 * 3600, "23h ago"},
                                                 {6 * 86400, "6d ago"}, {7 * 86400, "3/3/2026"}};
        for (const auto &[seconds, text] : ages)
            QCOMPARE(smsAgeText(now.addSecs(-seconds), now), text);
        const QList<QPair<QString, QString>> initials{
            {"+1 (555) 010-99", "#"}, {"   ", "?"}, {"bank", "B"}, {" 24Bank", "2"}};
        for (const auto &[sender, initial] : initials)
            QCOMPARE(smsSenderInitial(sender), initial);
        QCOMPARE(smsRiskText(0.876), QStringLiteral("Risk: 87%"));
        const QList<QPair<qint64, QString>> sizes{
            {1023, "1023 B"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {1536, "1.5 KB"}};
        for (const auto &[bytes, text] : sizes)
            QCOMPARE(ScamDetectionScreen::sizeText(bytes), text);
    }

    void smsCheckFromTheKeyboard()
    {
        env.backend().on("POST", SmsPath, FakeResponse::json(smsVerdict()));
        SmsProvider provider(bridge.get());
        auto *screen = new SmsProtectionScreen(provider);
        showHome(screen);
        QTRY_COMPARE(labelText(screen, QStringLiteral("emptyText")), bridge->unsupportedReason());
        QVERIFY(!child<QPushButton>(screen, QStringLiteral("scanAllButton")));

        screen->page()->animateToTab(1);
        SmsInputWidget *input = screen->input();
        QVERIFY(!input->analyzeButton()->isEnabled());
        QTRY_VERIFY(input->senderField()->isVisible());
        input->senderField()->setFocus();
        QTRY_VERIFY(input->senderField()->hasFocus());
        QTest::keyClicks(input->senderField(), QStringLiteral("Bank"));
        QTest::keyClick(input->senderField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), input->contentField());
        QTest::keyClicks(input->contentField(), QStringLiteral(" Your card is locked "));
        QVERIFY(input->analyzeButton()->isEnabled());
        QTest::keyClick(input->contentField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), input->analyzeButton());
        QTest::keyClick(input->analyzeButton(), Qt::Key_Space);
        // The busy button hands the focus back to the text, not on to the Back button.
        QVERIFY(!input->analyzeButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), input->contentField());
        QTRY_COMPARE(labelText(screen, QStringLiteral("riskText")), QStringLiteral("Risk: 87%"));
        QCOMPARE(env.backend().requests("POST", SmsPath).first().json().toObject(),
                 QJsonObject({{"body", " Your card is locked "}, {"sender", "Bank"}}));
        QVERIFY(screen->findChild<UrlAnalysisCard *>());
        QVERIFY(screen->findChild<ThreatDetailCard *>());
        QCOMPARE(provider.stats().threatsDetected, 0); // a pasted message is not stored

        env.backend().on("POST", SmsPath, FakeResponse::json(QJsonObject{{"message", "busy"}}, 429));
        QTest::keyClick(input->analyzeButton(), Qt::Key_Space);
        QTRY_VERIFY(!labelText(screen, QStringLiteral("lastAnalysisError")).isEmpty());
        QVERIFY(labelText(screen, QStringLiteral("lastAnalysisError"))
                    .startsWith("Last analysis error: ApiError(429)"));
        QVERIFY(!screen->findChild<SmsVerdictCard *>());
    }

    void smsEmptyStatesFollowFilterAndSearch()
    {
        SmsProvider provider(bridge.get());
        auto *screen = new SmsProtectionScreen(provider);
        showHome(screen);
        QTRY_COMPARE(provider.platformStatus(), SmsPlatformStatus::unsupported);
        provider.setFilter(SmsFilter::safe);
        QTRY_COMPARE(labelText(screen, QStringLiteral("emptyText")),
                     QStringLiteral("No safe messages found."));
        auto *showAll = child<QPushButton>(screen, QStringLiteral("showAllButton"));
        QVERIFY(showAll);
        showAll->click();
        QCOMPARE(provider.filter(), SmsFilter::all);
        screen->page()->toggleSearch();
        QTest::keyClicks(screen->page()->searchField(), QStringLiteral("abc"));
        QTRY_COMPARE(labelText(screen, QStringLiteral("emptyTitle")), QStringLiteral("No Results"));
        QCOMPARE(labelText(screen, QStringLiteral("emptyText")), QStringLiteral("No messages match \"abc\""));
        screen->showBlockedSenders();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("blockedSendersSheet"));
        QCOMPARE(labelText(navigator->topRouteWidget(), QStringLiteral("blockedCount")),
                 QStringLiteral("0 blocked"));
    }

    void scamCheckFallsBackOfflineAndPicksFiles()
    {
        env.backend().on("POST", ScamPath, FakeResponse::drop());
        QFile big(files.filePath(QStringLiteral("big.png")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.resize(ScamDetectionScreen::MaxMediaBytes + 1);
        big.close();
        QFile small(files.filePath(QStringLiteral("shot.png")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("not really a picture");
        small.close();
        QString next = big.fileName();
        ScamDetectionProvider provider;
        auto *screen =
            new ScamDetectionScreen(provider, [&next](QWidget *, ScamContentType) { return next; });
        showHome(screen);
        QTRY_COMPARE(provider.patterns().size(), 2);

        screen->textField()->setFocus();
        QTest::keyClicks(screen->textField(), QStringLiteral("URGENT: claim your prize with a gift card"));
        QTest::keyClick(screen->textField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->analyzeButton());
        QTest::keyClick(screen->analyzeButton(), Qt::Key_Space);
        QVERIFY(!screen->analyzeButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), screen->textField());
        QTRY_VERIFY(provider.lastResult());
        QVERIFY(provider.lastResult()->offline);
        QVERIFY(provider.lastResult()->isScam);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("scamResultCard")));

        screen->selectType(ScamContentType::image);
        QVERIFY(!screen->analyzeButton()->isEnabled());
        screen->pickFile();
        QVERIFY(!screen->pickedFile());
        QVERIFY(screen->mediaNotice()->contains(QStringLiteral("too large")));
        next = small.fileName();
        screen->pickFile();
        QVERIFY(screen->pickedFile());
        QCOMPARE(labelText(screen, QStringLiteral("pickedFileLabel")), QStringLiteral("shot.png (20 B)"));
        screen->analyzeButton()->click();
        QTRY_COMPARE(provider.error().value_or(QString()), ScamDetectionProvider::OfflineMediaText);
        QCOMPARE(provider.totalScanned(), 1);
        screen->selectType(ScamContentType::voice);
        QVERIFY(!screen->pickedFile());
        QCOMPARE(screen->textField()->toPlainText(),
                 QStringLiteral("URGENT: claim your prize with a gift card"));
    }

    void executiveProtectionAddsVipsAndAnalyses()
    {
        ExecutiveProtectionProvider provider;
        auto *screen = new ExecutiveProtectionScreen(provider);
        showHome(screen);
        QTRY_VERIFY(provider.service().isInitialized());
        QTRY_VERIFY(!provider.isLoading());

        screen->openAddVip();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("addVipSheet"));
        auto *form = navigator->topRouteWidget()->findChild<AddVipForm *>();
        QVERIFY(form);
        QVERIFY(!form->addButton()->isEnabled());
        form->nameField()->setFocus();
        QTest::keyClicks(form->nameField(), QStringLiteral("John Smith"));
        QTest::keyClick(form->nameField(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("john@corp.test"));
        QVERIFY(form->addButton()->isEnabled());
        form->highValueSwitch()->click();
        form->addButton()->click();
        QCOMPARE(provider.executives().size(), 1);
        QVERIFY(provider.executives().first().isHighValue);
        QVERIFY(!provider.executives().first().title);
        QTRY_VERIFY(navigator->topRouteName() != QStringLiteral("addVipSheet"));

        screen->openAnalyze();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("analyzeMessageSheet"));
        auto *analyze = navigator->topRouteWidget()->findChild<AnalyzeMessageForm *>();
        QVERIFY(analyze);
        analyze->analyzeButton()->click(); // no sender: nothing happens
        QCOMPARE(navigator->topRouteName(), QStringLiteral("analyzeMessageSheet"));
        analyze->senderNameField()->setText(QStringLiteral("John Smith"));
        analyze->senderEmailField()->setText(QStringLiteral("john@corp-pay.test"));
        analyze->bodyField()->setPlainText(
            QStringLiteral("Buy gift card codes today, keep this confidential"));
        analyze->analyzeButton()->click();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("impersonationResultSheet"));
        QTRY_COMPARE(provider.alerts().size(), 1);
        QCOMPARE(provider.alerts().first().attackType, ImpersonationType::giftCardScam);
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
        env.backend().on("POST", SmsPath, FakeResponse::json(smsVerdict()));
        SmsProvider sms(bridge.get());
        for (int tab : {0, 1, 2}) {
            kav::test::renderScreenShots(
                QStringLiteral("sms-protection-%1").arg(tab), theme,
                [&sms] { return new SmsProtectionScreen(sms); },
                [tab](QWidget *screen) {
                    auto *page = static_cast<SmsProtectionScreen *>(screen);
                    if (tab == 1) {
                        page->input()->contentField()->setPlainText(QStringLiteral("Your card is locked"));
                        page->input()->analyzeButton()->click();
                        QTest::qWait(300);
                    }
                    page->page()->animateToTab(tab);
                });
        }
        ScamDetectionProvider scam;
        kav::test::renderScreenShots(QStringLiteral("scam-detection"), theme,
                                     [&scam] { return new ScamDetectionScreen(scam); });
        ExecutiveProtectionProvider executives;
        kav::test::renderScreenShots(QStringLiteral("executive-protection"), theme,
                                     [&executives] { return new ExecutiveProtectionScreen(executives); });
    }
};

QTEST_MAIN(TestMessageScreens)
#include "tst_message_screens.moc"
