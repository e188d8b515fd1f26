// The message check screens over the fake backend: the SMS Check tab from the keyboard and what a
// failed check leaves on the Stats tab, the SMS detail page (verdict, report, blocking, keyboard, a
// theme switch while it is open), the scam check with the backend down and with picked files, VIPs
// added and messages analysed on the executive protection page, the small display rules, and render
// checks in the light and dark themes.
#include "presentation/kit/text_area.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/text_label.h"
#include "providers/executive_protection_provider.h"
#include "providers/scam_detection_provider.h"
#include "providers/sms_provider.h"
#include "screens/enterprise/executive_protection_screen.h"
#include "screens/scam/scam_detection_screen.h"
#include "screens/sms_protection/sms_detail_screen.h"
#include "screens/sms_protection/sms_protection_screen.h"
#include "services/platform/sms_platform_service.h"
#include "widgets/links/url_widgets.h"
#include "widgets/screen_boxes.h"
#include "widgets/sms/sms_widgets.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/fit_checks.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace kav::app;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString SmsPath = QStringLiteral("/api/v1/sms/analyze");
const QString ScamPath = QStringLiteral("/api/v1/scam/analyze");
const QString ReportPath = QStringLiteral("/api/v1/sms/report-false-positive");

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

// An inbox message from "Bank", two hours old on the test clock, carrying `verdict` unless it is empty.
SmsMessage inboxMessage(const QJsonObject &verdict = {})
{
    SmsMessage message;
    message.id = QStringLiteral("m-1");
    message.sender = QStringLiteral("Bank");
    message.content = QStringLiteral("Your card is locked. Reply with your PIN to unlock it.");
    message.timestamp = Clock::instance().now().addSecs(-2 * 3600);
    if (!verdict.isEmpty())
        message.analysisResult = SmsAnalysisResult::fromJson(verdict);
    return message;
}

// The recorded verdict with every section filled, raised to the level that asks for a block.
QJsonObject fullVerdict()
{
    QJsonObject verdict = EndpointFixture::sample(QStringLiteral("messages/sms_verdict.json")).toObject();
    verdict.insert(QStringLiteral("threat_level"), QStringLiteral("critical"));
    return verdict;
}

// The texts of the labels in `root`. The message screens rebuild by swapping their content, which
// shows only once the event loop has run; the old content leaves the tree at once, so every label
// found here is one the screen shows.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (auto *label : root->findChildren<QLabel *>()) {
        const auto *brand = qobject_cast<const BrandTextLabel *>(label);
        const QString shown = brand ? brand->plainText() : label->text();
        if (!shown.isEmpty())
            texts << shown;
    }
    for (auto *badge : root->findChildren<GlassBadge *>())
        texts << badge->text();
    for (auto *label : root->findChildren<TextLabel *>())
        texts << label->text();
    return texts;
}

QString buttonName(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button)
        return {};
    return button->text().isEmpty() ? button->accessibleName() : button->text();
}

// The button of `root` showing `name` (its text, or the accessible name of an icon button).
QAbstractButton *buttonNamed(QWidget *root, const QString &name)
{
    for (auto *button : root->findChildren<QAbstractButton *>()) {
        if (buttonName(button) == name)
            return button;
    }
    return nullptr;
}

// The texts and buttons of `screen` that are cut: a one-line label narrower than its text, or a
// label or button reaching past the right edge.
QStringList cutShort(QWidget *screen)
{
    QStringList cut;
    for (auto *widget : screen->findChildren<QWidget *>()) {
        auto *label = qobject_cast<QLabel *>(widget);
        const QString name = label ? label->text() : buttonName(widget);
        if (!widget->isVisible() || name.isEmpty())
            continue;
        const int right = widget->mapTo(screen, QPoint(widget->width(), 0)).x();
        const bool narrow = label && !label->wordWrap() &&
                            label->contentsRect().width() < label->fontMetrics().horizontalAdvance(name);
        if (narrow || right > screen->width())
            cut << name;
    }
    return cut;
}

template<typename T> T *child(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

QString labelText(QWidget *root, const QString &name)
{
    auto *label = child<QLabel>(root, name);
    if (const auto *brand = qobject_cast<const BrandTextLabel *>(label))
        return brand->plainText();
    return label ? label->text() : QString();
}

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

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

    // The detail page of `message` (put into the provider's inbox first) pushed over a blank home page.
    SmsDetailScreen *openDetail(SmsProvider &provider, const SmsMessage &message)
    {
        provider.addMessage(message);
        auto *screen = new SmsDetailScreen(message, provider);
        navigator->push(screen, QStringLiteral("smsDetailScreen"));
        return screen;
    }

    SnackBarHost *snackBars() const { return navigator->snackBars(); }

private Q_SLOTS:
    // The filter chips' strip lets the page behind it show, never what lies under the page (the home
    // shell's globe once showed through it on a pushed page).
    void chipStripShowsItsPageNotWhatLiesUnder()
    {
        QWidget window;
        window.resize(400, 200);
        auto *under = new QWidget(&window);
        under->setGeometry(window.rect());
        under->setAutoFillBackground(true);
        QPalette red = under->palette();
        red.setColor(QPalette::Window, Qt::red);
        under->setPalette(red);
        auto *page = new QWidget(&window);
        page->setGeometry(window.rect());
        page->setAutoFillBackground(true);
        QPalette dark = page->palette();
        dark.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
        page->setPalette(dark);
        auto *chips = new QWidget;
        auto *row = new QHBoxLayout(chips);
        row->addWidget(new QPushButton(QStringLiteral("All")));
        row->addStretch(1);
        QWidget *strip = sidewaysStrip(chips);
        strip->setParent(page);
        strip->setGeometry(0, 50, 400, strip->height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        const QPoint gap(300, 50 + strip->height() / 2); // beside the chip, inside the strip
        QCOMPARE(shot.pixelColor(gap), QColor(0x10, 0x20, 0x30));
    }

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
        // Beyond what an int holds as a percentage, the end of the scale (its cast was undefined).
        const QList<QPair<double, int>> percents{
            {1e99, 100}, {-1e99, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {0.426, 42}, {1.5, 150}};
        for (const auto &[fraction, percent] : percents)
            QCOMPARE(smsPercent(fraction), percent);
        const QList<QPair<qint64, QString>> sizes{
            {1023, "1023 B"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {1536, "1.5 KB"}};
        for (const auto &[bytes, text] : sizes)
            QCOMPARE(ScamDetectionScreen::sizeText(bytes), text);
        // Whole 24-hour periods, not calendar days; a day ahead counts as a negative day.
        const QList<QPair<QDateTime, QString>> received{
            {QDateTime(QDate(2026, 3, 9), QTime(13, 0)), "Today at 13:00"},
            {QDateTime(QDate(2026, 3, 9), QTime(11, 0)), "Yesterday at 11:00"},
            {QDateTime(QDate(2026, 3, 7), QTime(9, 5)), "Sat at 09:05"},
            {QDateTime(QDate(2026, 3, 3), QTime(12, 0)), "3/3/2026 at 12:00"},
            {QDateTime(QDate(2026, 3, 10), QTime(17, 0)), "Today at 17:00"},
            {QDateTime(QDate(2026, 3, 11), QTime(18, 0)), "Wed at 18:00"}};
        for (const auto &[then, text] : received)
            QCOMPARE(SmsDetailScreen::timeText(then, now), text);
    }

    void smsCheckFromTheKeyboard()
    {
        env.backend().on("POST", SmsPath, FakeResponse::json(smsVerdict()));
        SmsProvider provider(bridge.get());
        auto *screen = new SmsProtectionScreen(provider);
        showHome(screen);
        QTRY_COMPARE(labelText(screen, QStringLiteral("emptyText")), bridge->unsupportedReason());
        QVERIFY(!child<QAbstractButton>(screen, QStringLiteral("scanAllButton")));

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

    // No inbox here: the inbox's state view is unavailable, and its reason names the system the
    // program runs on.
    void smsBannerNamesThisSystem()
    {
        SmsProvider provider(bridge.get());
        auto *screen = new SmsProtectionScreen(provider);
        showHome(screen);
        QTRY_COMPARE(provider.platformStatus(), SmsPlatformStatus::unsupported);
        QTRY_VERIFY(child<QWidget>(screen, QStringLiteral("inboxState")));
        QWidget *state = child<QWidget>(screen, QStringLiteral("inboxState"));
        QCOMPARE(state->property("viewState").toString(), QStringLiteral("unavailable"));
#if defined(Q_OS_LINUX)
        QCOMPARE(state->property("viewMessage").toString(),
                 QStringLiteral("Linux does not expose an SMS inbox. Use the Check tab to analyze message "
                                "text manually."));
#endif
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
        auto *showAll = child<QAbstractButton>(screen, QStringLiteral("showAllButton"));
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
        QVERIFY(qobject_cast<TextArea *>(screen->textField())); // the kit's field for several lines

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

    // A verdict belongs to the text and type it was given for: it goes with another type, an edit
    // of the text or a new visit, and comes back with the same text of the same type.
    void scamVerdictShowsOnlyBesideItsContent()
    {
        env.backend().on("POST", ScamPath, FakeResponse::drop()); // the on-device check answers
        ScamDetectionProvider provider;
        auto *screen = new ScamDetectionScreen(provider);
        showHome(screen);
        const QString scam = QStringLiteral("URGENT: claim your prize with a gift card");
        const auto shown = [](QWidget *root) {
            auto *card = root->findChild<QWidget *>(QStringLiteral("scamResultCard"));
            return card && card->isVisibleTo(root);
        };
        screen->textField()->setPlainText(scam);
        screen->analyzeButton()->click();
        QTRY_VERIFY(provider.lastResult());
        QVERIFY(provider.lastResult()->isScam);
        QTRY_VERIFY(shown(screen));

        screen->selectType(ScamContentType::url);
        QTRY_VERIFY(!shown(screen));
        screen->urlField()->setText(scam); // the same words as a link were never checked
        QTRY_VERIFY(!shown(screen));
        screen->selectType(ScamContentType::image);
        QTRY_VERIFY(!shown(screen));
        screen->selectType(ScamContentType::text);
        QTRY_VERIFY(shown(screen));

        screen->textField()->setPlainText(QStringLiteral("See you at lunch"));
        QTRY_VERIFY(!shown(screen));
        screen->textField()->setPlainText(scam);
        QTRY_VERIFY(shown(screen));

        // The next visit starts with empty fields: the provider's verdict stays in the history only.
        auto *again = new ScamDetectionScreen(provider);
        navigator->push(again, QStringLiteral("scamAgain"));
        QTRY_COMPARE(navigator->topRouteWidget(), again);
        QTest::qWait(50);
        QVERIFY(!shown(again));
        QVERIFY(provider.lastResult());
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

    // The result sheet's title and icon follow the verdict: "safe" only for the safe risk level; below
    // the impersonation threshold a result with a risk level warns (its recommendation says so).
    void executiveResultIsTitledByItsVerdict_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("riskLevel");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("riskLine"); // "" when none
        QTest::newRow("safe") << 0.1 << "safe"
                              << "This message appears legitimate."
                              << "Message Appears Safe"
                              << "";
        QTest::newRow("low") << 0.3 << "low"
                             << "LOW RISK: Minor warning signs detected. Exercise normal caution."
                             << "Warning Signs Found"
                             << "LOW RISK - 30% confidence";
        QTest::newRow("medium") << 0.45 << "medium"
                                << "WARNING: This message has some suspicious characteristics. Be cautious "
                                   "and verify any sensitive requests through official channels."
                                << "Warning Signs Found"
                                << "MEDIUM RISK - 45% confidence";
        QTest::newRow("impersonation")
            << 0.65 << "high"
            << "CAUTION: This message has strong indicators of impersonation. Verify the sender's identity "
               "through a separate communication channel before proceeding."
            << "Impersonation Detected!"
            << "HIGH RISK - 65% confidence";
    }
    void executiveResultIsTitledByItsVerdict()
    {
        QFETCH(double, confidence);
        QFETCH(QString, riskLevel);
        QFETCH(QString, advice);
        QFETCH(QString, title);
        QFETCH(QString, riskLine);
        auto *home = new QWidget;
        showHome(home);
        ImpersonationResult result;
        result.confidence = confidence;
        result.riskLevel = riskLevel;
        result.isImpersonation = confidence >= 0.5;
        result.recommendation = advice;
        ExecutiveProtectionScreen::showResult(home, result);
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("impersonationResultSheet"));
        QWidget *sheet = navigator->topRouteWidget();
        QTest::qWait(300);
        kav::test::saveScreenShot(navigator->grab().toImage(),
                                  QStringLiteral("executive-result-") +
                                      QString::fromLatin1(QTest::currentDataTag()),
                                  AppColors::uiBrightness());
        QCOMPARE(labelText(sheet, QStringLiteral("sheetTitle")), title);
        const QStringList shown = shownTexts(sheet);
        QVERIFY(shown.contains(advice));
        const bool anyRiskLine = std::any_of(shown.cbegin(), shown.cend(), [](const QString &line) {
            return line.contains(QStringLiteral(" RISK - "));
        });
        QCOMPARE(anyRiskLine, !riskLine.isEmpty());
        QVERIFY(riskLine.isEmpty() || shown.contains(riskLine));
    }

    // The Stats tab's recent threats badge a threat whose level came as "safe" by its shown level.
    void smsRecentThreatsNeverBadgedSafe()
    {
        QJsonObject verdict = smsVerdict();
        verdict.insert(QStringLiteral("threat_level"), QStringLiteral("safe"));
        SmsProvider provider(bridge.get());
        provider.addMessage(inboxMessage(verdict));
        QVERIFY(provider.messages().first().hasThreats());
        auto *screen = new SmsProtectionScreen(provider);
        showHome(screen);
        screen->page()->animateToTab(2);
        QTRY_VERIFY(shownTexts(screen).contains(QStringLiteral("Recent Threats")));
        const auto badges = screen->findChildren<ThreatLevelBadge *>();
        QVERIFY(!badges.isEmpty());
        for (ThreatLevelBadge *badge : badges)
            QCOMPARE(shownTexts(badge), QStringList{QStringLiteral("Suspicious")});
    }

    void smsDetailShowsTheMessageAndItsVerdict_data()
    {
        QTest::addColumn<QJsonObject>("verdict");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("blockBanner");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QStringList>("texts");
        QJsonObject suspicious = smsVerdict();
        suspicious.insert(QStringLiteral("threat_level"), QStringLiteral("suspicious"));
        suspicious.insert(QStringLiteral("confidence"), 0.5);
        suspicious.remove(QStringLiteral("urls"));
        const QJsonObject safe{{"is_threat", false},
                               {"threat_level", "safe"},
                               {"confidence", 0.029},
                               {"analyzed_at", "2026-03-01T10:15:30Z"}};
        QTest::newRow("critical threat")
            << smsVerdict() << "Critical" << true << true
            << QStringList{"Risk: 87%",      "Do not reply",    "Detected Threats",   "Asks for the card PIN",
                           "Extracted URLs", "http://bit.ly/x", "Suspicious Intents", "URGENCY"};
        QTest::newRow("suspicious threat")
            << suspicious << "Suspicious" << false << true << QStringList{"Risk: 50%", "Detected Threats"};
        QTest::newRow("safe") << safe << "Safe" << false << false << QStringList{"Risk: 2%"};
        // A "safe" level beside a spoofed sender is never badged safe.
        QJsonObject spoofed = EndpointFixture::sample(QStringLiteral("messages/sms_verdict.json")).toObject();
        for (const char *key : {"urls", "pattern_matches", "intent_analysis", "recommendations"})
            spoofed.remove(QLatin1String(key));
        spoofed.insert(QStringLiteral("is_threat"), false);
        spoofed.insert(QStringLiteral("threat_level"), QStringLiteral("safe"));
        spoofed.insert(QStringLiteral("confidence"), 0.75);
        QTest::newRow("safe level, spoofed sender")
            << spoofed << "Suspicious" << false << false
            << QStringList{"Risk: 75%", "Sender Analysis", "Spoofs a carrier"};
        QTest::newRow("not analysed")
            << QJsonObject() << QString() << false << false
            << QStringList{"Message not analyzed",
                           "Analyze this message to detect phishing and other threats"};
    }
    void smsDetailShowsTheMessageAndItsVerdict()
    {
        QFETCH(QJsonObject, verdict);
        QFETCH(QString, level);
        QFETCH(bool, blockBanner);
        QFETCH(bool, report);
        QFETCH(QStringList, texts);
        SmsProvider provider(bridge.get());
        showHome(new QWidget);
        SmsDetailScreen *screen = openDetail(provider, inboxMessage(verdict));
        QTRY_COMPARE(navigator->topRouteWidget(), screen);

        const QStringList shown = shownTexts(screen);
        QCOMPARE(screen->findChild<GlassTitlePill *>()->shownTitle(), QStringLiteral("Message Details"));
        // A narrow window: nothing is cut or pushed off the side.
        QTRY_COMPARE(cutShort(screen), QStringList());
        for (const QString &text :
             QStringList{"B", "Bank", inboxMessage().content, "Today at 10:00", "Message"} + texts)
            QVERIFY2(shown.contains(text), qPrintable(text + " not in: " + shown.join(" | ")));
        QVERIFY(!shown.contains(QStringLiteral("BLOCKED")));
        // The sender card and the verdict summary both carry the level.
        const auto badges = screen->findChildren<ThreatLevelBadge *>();
        QCOMPARE(badges.size(), level.isEmpty() ? 0 : 2);
        for (auto *badge : badges)
            QCOMPARE(shownTexts(badge), QStringList{level});
        QCOMPARE(shown.contains(QStringLiteral("This message should be blocked")), blockBanner);
        QCOMPARE(bool(buttonNamed(screen, QStringLiteral("Block"))), blockBanner);
        QCOMPARE(bool(buttonNamed(screen, QStringLiteral("Report false positive"))), report);
        QVERIFY(buttonNamed(screen, QStringLiteral("Block sender")));
        QVERIFY(buttonNamed(screen, QStringLiteral("Delete")));
        QVERIFY(provider.messages().first().isRead);

        // Analysing again (or for the first time) shows the busy card, then the backend's new verdict.
        env.backend().on("POST", SmsPath, FakeResponse::json(smsVerdict()));
        QAbstractButton *analyze = buttonNamed(screen, level.isEmpty() ? QStringLiteral("Analyze Message")
                                                                       : QStringLiteral("Re-analyze"));
        QVERIFY(analyze);
        analyze->click();
        QVERIFY(shownTexts(screen).contains(QStringLiteral("Analyzing message...")));
        QVERIFY(!buttonNamed(screen, QStringLiteral("Re-analyze")));
        QVERIFY(!buttonNamed(screen, QStringLiteral("Analyze Message")));
        QTRY_VERIFY(shownTexts(screen).contains(QStringLiteral("Risk: 87%")));
        QTRY_COMPARE(cutShort(screen), QStringList());
        for (auto *badge : screen->findChildren<ThreatLevelBadge *>())
            QCOMPARE(shownTexts(badge), QStringList{"Critical"});
        QVERIFY(buttonNamed(screen, QStringLiteral("Re-analyze")));
        QCOMPARE(env.backend().requests("POST", SmsPath).size(), 1);
    }

    void smsDetailReportsFalsePositive_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("verdictKept");
        const QString failed = QStringLiteral("Could not submit the report. Please try again later.");
        QTest::newRow("taken") << true << FakeResponse::json(QJsonObject{{"success", true}})
                               << "Report submitted. Thank you!" << false;
        QTest::newRow("refused") << true << FakeResponse::json(QJsonObject{{"message", "nope"}}, 400)
                                 << failed << true;
        QTest::newRow("server error")
            << true << FakeResponse::json(QJsonObject{{"message", "down"}}, 503) << failed << true;
        QTest::newRow("unreachable") << true << FakeResponse::drop() << failed << true;
        QTest::newRow("cancelled") << false << FakeResponse::json(QJsonObject{{"success", true}}) << QString()
                                   << true;
    }
    void smsDetailReportsFalsePositive()
    {
        QFETCH(bool, confirm);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, notice);
        QFETCH(bool, verdictKept);
        env.backend().on("POST", ReportPath, answer);
        SmsProvider provider(bridge.get());
        showHome(new QWidget);
        SmsDetailScreen *screen = openDetail(provider, inboxMessage(smsVerdict()));
        QTRY_COMPARE(navigator->topRouteWidget(), screen);

        auto report = screen->reportFalsePositive();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("confirmSheet"));
        auto *sheet = navigator->topRouteWidget()->findChild<ConfirmSheet *>();
        QVERIFY(sheet);
        QVERIFY(textWithin(sheet).startsWith(QStringLiteral("Report False Positive")));
        if (confirm)
            QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton, {},
                              sheet->confirmButton()->rect().center());
        else
            sheet->cancelButton()->click();
        kav::test::await(report);

        QCOMPARE(snackBars()->isShowingNotice(), !notice.isEmpty());
        if (!notice.isEmpty())
            QCOMPARE(snackBars()->currentText(), notice);
        const auto requests = env.backend().requests("POST", ReportPath);
        QCOMPARE(requests.isEmpty(), !confirm);
        if (confirm)
            QCOMPARE(requests.first().json().toObject(),
                     QJsonObject({{"message_id", "m-1"}, {"content", inboxMessage().content}}));
        // A report the backend took drops the verdict: the page offers the analysis again (on its next
        // render, a turn after the provider changed).
        QCOMPARE(bool(provider.messages().first().analysisResult), verdictKept);
        QTRY_COMPARE(bool(buttonNamed(screen, QStringLiteral("Report false positive"))), verdictKept);
        QTRY_COMPARE(bool(buttonNamed(screen, QStringLiteral("Analyze Message"))), !verdictKept);
        QTRY_COMPARE(shownTexts(screen).contains(QStringLiteral("Risk: 87%")), verdictKept);
        QCOMPARE(navigator->topRouteWidget(), screen);
    }

    void smsDetailBlocksTheSender()
    {
        SmsProvider provider(bridge.get());
        showHome(new QWidget);
        SmsDetailScreen *screen = openDetail(provider, inboxMessage(smsVerdict()));
        QTRY_COMPARE(navigator->topRouteWidget(), screen);

        QAbstractButton *block = buttonNamed(screen, QStringLiteral("Block"));
        QVERIFY(block);
        block->click();
        QTRY_VERIFY(provider.isSenderBlocked(QStringLiteral("Bank")));
        QCOMPARE(snackBars()->currentText(), QStringLiteral("Blocked Bank"));
        // The page shows it after the provider's change, a turn later.
        QTRY_VERIFY(shownTexts(screen).contains(QStringLiteral("BLOCKED")));
        // The block banner stays, without its button; the row offers the way back.
        QVERIFY(shownTexts(screen).contains(QStringLiteral("This message should be blocked")));
        QVERIFY(!buttonNamed(screen, QStringLiteral("Block")));
        QVERIFY(!buttonNamed(screen, QStringLiteral("Block sender")));
        QAbstractButton *unblock = buttonNamed(screen, QStringLiteral("Unblock sender"));
        QVERIFY(unblock);

        navigator->hideCurrentSnackBar();
        unblock->click();
        QTRY_VERIFY(!provider.isSenderBlocked(QStringLiteral("Bank")));
        QTRY_COMPARE(snackBars()->currentText(), QStringLiteral("Unblocked Bank"));
        QTRY_VERIFY(!shownTexts(screen).contains(QStringLiteral("BLOCKED")));
        QVERIFY(buttonNamed(screen, QStringLiteral("Block")));
        QVERIFY(buttonNamed(screen, QStringLiteral("Block sender")));
        QCOMPARE(provider.blockedSenders(), QStringList());
        // Unblocking offers no way back; a block does: its notice's Undo unblocks the sender again.
        QVERIFY(snackBars()->currentActionLabel().isEmpty());

        navigator->hideCurrentSnackBar();
        buttonNamed(screen, QStringLiteral("Block sender"))->click();
        QTRY_VERIFY(provider.isSenderBlocked(QStringLiteral("Bank")));
        QTRY_COMPARE(snackBars()->currentText(), QStringLiteral("Blocked Bank"));
        QCOMPARE(snackBars()->currentActionLabel(), QStringLiteral("Undo"));
        QTRY_VERIFY(snackBars()->actionButton()->isVisible());
        QTest::mouseClick(snackBars()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!provider.isSenderBlocked(QStringLiteral("Bank")));
        QTRY_VERIFY(buttonNamed(screen, QStringLiteral("Block sender")));
        QVERIFY(!shownTexts(screen).contains(QStringLiteral("BLOCKED")));
        QCOMPARE(provider.blockedSenders(), QStringList());
    }

    void smsDetailFromTheKeyboard()
    {
        SmsProvider provider(bridge.get());
        showHome(new QWidget);
        SmsDetailScreen *screen = openDetail(provider, inboxMessage(smsVerdict()));
        QTRY_COMPARE(navigator->topRouteWidget(), screen);
        // Laid out as it is first shown.
        auto *block = screen->findChild<QAbstractButton *>(QStringLiteral("blockButton"));
        QVERIFY(block);
        QTRY_VERIFY(block->height() > 0);

        // Tab goes round every control of the page, and each shows that it holds the focus.
        QStringList reached;
        for (int step = 0; step < 30; ++step) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
            QVERIFY(focused && screen->isAncestorOf(focused));
            const QString name = buttonName(focused);
            if (reached.contains(name))
                break;
            if (name.isEmpty())
                continue;
            reached << name;
            const QImage withFocus = focused->grab().toImage();
            focused->clearFocus();
            QVERIFY2(focused->grab().toImage() != withFocus, qPrintable(name + " shows no focus"));
            focused->setFocus(Qt::TabFocusReason);
        }
        for (const char *action :
             {"Back", "Copy", "Block", "Re-analyze", "Block sender", "Report false positive", "Delete"})
            QVERIFY2(reached.contains(QLatin1String(action)),
                     qPrintable(QLatin1String(action) + " not reached: " + reached.join(", ")));

        // Enter copies the text.
        QAbstractButton *copy = buttonNamed(screen, QStringLiteral("Copy"));
        copy->setFocus(Qt::TabFocusReason);
        QTest::keyClick(copy, Qt::Key_Return);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), inboxMessage().content);
        QCOMPARE(snackBars()->currentText(), QStringLiteral("Message copied to clipboard"));

        // Space re-analyses: the page holds the focus while the button is away, and gives it back.
        env.backend().on("POST", SmsPath, FakeResponse::json(smsVerdict()));
        QAbstractButton *reanalyze = buttonNamed(screen, QStringLiteral("Re-analyze"));
        reanalyze->setFocus(Qt::TabFocusReason);
        QTest::keyClick(reanalyze, Qt::Key_Space);
        QVERIFY(shownTexts(screen).contains(QStringLiteral("Analyzing message...")));
        QCOMPARE(QApplication::focusWidget(), screen);
        QTRY_COMPARE(buttonName(QApplication::focusWidget()), QStringLiteral("Re-analyze"));
        QCOMPARE(env.backend().requests("POST", SmsPath).size(), 1);

        // Space blocks and unblocks; the focus stays on the toggle, never on the Back button, where the
        // next Space would leave the page.
        QAbstractButton *toggle = buttonNamed(screen, QStringLiteral("Block sender"));
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        QTRY_VERIFY(provider.isSenderBlocked(QStringLiteral("Bank")));
        QTRY_COMPARE(buttonName(QApplication::focusWidget()), QStringLiteral("Unblock sender"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!provider.isSenderBlocked(QStringLiteral("Bank")));
        QTRY_COMPARE(buttonName(QApplication::focusWidget()), QStringLiteral("Block sender"));
        QCOMPARE(navigator->topRouteWidget(), screen);

        // Enter on the report opens the question; Escape closes only the question, then leaves the page.
        QAbstractButton *report = buttonNamed(screen, QStringLiteral("Report false positive"));
        report->setFocus(Qt::TabFocusReason);
        QTest::keyClick(report, Qt::Key_Enter);
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("confirmSheet"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->topRouteWidget(), screen);
        QVERIFY(env.backend().requests("POST", ReportPath).isEmpty());
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator->routeCount(), 1);
    }

    void smsDetailFollowsTheTheme_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("light to dark") << int(Brightness::Light) << int(Brightness::Dark);
        QTest::newRow("dark to light") << int(Brightness::Dark) << int(Brightness::Light);
    }
    // A theme switch while the page is open redraws it in the new inks: afterwards it looks exactly
    // like the page opened in that theme, and no longer like the page it was.
    void smsDetailFollowsTheTheme()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        SmsProvider provider(bridge.get());
        provider.addMessage(inboxMessage(fullVerdict()));
        const SmsMessage message = provider.messages().first();
        const auto picture = [](QWidget *page) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page->grab().toImage();
        };
        AppTheme::apply(qApp, Brightness(from));
        SmsDetailScreen open(message, provider);
        open.resize(420, 860);
        const QImage before = picture(&open);

        AppTheme::apply(qApp, Brightness(to));
        // Over a provider of its own: a page opened over the same one would make the open page rebuild.
        SmsProvider other(bridge.get());
        other.addMessage(message);
        SmsDetailScreen fresh(message, other);
        fresh.resize(420, 860);
        const QImage switched = picture(&open);
        const QImage opened = picture(&fresh);
        AppTheme::apply(qApp, Brightness::Dark);
        QVERIFY(switched != before);
        QCOMPARE(switched, opened);
    }

    // At the smallest window (360x560) the message pages cut no text without an ellipsis or
    // mid-line, and every tab fits its bar and scrolls its last card out from under it.
    void smallestWindow()
    {
        navigator->resize(360, 560);
        SmsProvider sms(bridge.get());
        ScamDetectionProvider scam;
        ExecutiveProtectionProvider executives;
        showHome(new QWidget);
        SmsMessage message = inboxMessage(fullVerdict());
        message.sender = QStringLiteral("Parcel Delivery Notifications Service");
        const QList<std::pair<QString, std::function<QWidget *()>>> pages{
            {QStringLiteral("sms"), [&] { return new SmsProtectionScreen(sms); }},
            {QStringLiteral("scam"), [&] { return new ScamDetectionScreen(scam); }},
            {QStringLiteral("executives"), [&] { return new ExecutiveProtectionScreen(executives); }},
            {QStringLiteral("detail"), [&] {
                 sms.addMessage(message);
                 return new SmsDetailScreen(message, sms);
             }}};
        for (const auto &[name, make] : pages) {
            QWidget *screen = make();
            navigator->push(screen, name);
            QTRY_COMPARE(navigator->topRouteWidget(), screen);
            auto *tabs = screen->findChild<GlassTabPage *>();
            for (int tab = 0; tab < (tabs ? tabs->tabCount() : 1); ++tab) {
                if (tabs)
                    tabs->animateToTab(tab);
                QTest::qWait(400);
                QStringList faults = kav::test::cutContent(screen);
                if (tabs)
                    faults += kav::test::tabPageFaults(tabs);
                QVERIFY2(
                    faults.isEmpty(),
                    qPrintable(QStringLiteral("%1 tab %2: %3").arg(name).arg(tab).arg(faults.join("; "))));
            }
            navigator->pop();
            QTRY_VERIFY(navigator->topRouteWidget() != screen);
        }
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
            // The inbox tab says there is no inbox here (its state view is unavailable, with the reason).
            kav::test::OnScreen expected{{QString()}};
            if (tab == 0)
                expected = {{bridge->unsupportedReason()}, QStringLiteral("unavailable")};
            kav::test::renderScreenShots(
                QStringLiteral("sms-protection-%1").arg(tab), theme,
                [&sms] { return new SmsProtectionScreen(sms); }, expected,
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
        sms.addMessage(inboxMessage(fullVerdict()));
        kav::test::renderScreenShots(QStringLiteral("sms-detail"), theme,
                                     [&sms] { return new SmsDetailScreen(sms.messages().first(), sms); });
        kav::test::renderScreenShots(
            QStringLiteral("sms-detail-end"), theme,
            [&sms] { return new SmsDetailScreen(sms.messages().first(), sms); },
            [](QWidget *screen) {
                QCoreApplication::processEvents();
                QScrollBar *bar = screen->findChild<QScrollArea *>()->verticalScrollBar();
                bar->setValue(bar->maximum());
            });
        SmsMessage unread = inboxMessage();
        unread.id = QStringLiteral("m-2");
        unread.sender = QStringLiteral("+1 (555) 010-99");
        sms.addMessage(unread);
        sms.blockSender(unread.sender);
        kav::test::renderScreenShots(QStringLiteral("sms-detail-unanalysed"), theme,
                                     [&sms, unread] { return new SmsDetailScreen(unread, sms); });
        ExecutiveProtectionProvider executives;
        kav::test::renderScreenShots(QStringLiteral("executive-protection"), theme,
                                     [&executives] { return new ExecutiveProtectionScreen(executives); });
    }
};

QTEST_MAIN(TestMessageScreens)
#include "tst_message_screens.moc"
