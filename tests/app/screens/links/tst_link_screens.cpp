// The link protection and QR scanner screens over the fake backend: keyboard use, the list and
// result sheets, the result card's actions, and render checks in the light and dark themes.
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_tab_page.h"
#include "providers/qr_provider.h"
#include "providers/url_provider.h"
#include "screens/qr_scanner/qr_scanner_screen.h"
#include "screens/url_protection/url_protection_screen.h"
#include "widgets/links/link_parts.h"
#include "widgets/links/qr_widgets.h"
#include "widgets/links/url_widgets.h"

#include "support/endpoint_fixture.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QJsonObject UnsafeVerdict{{"url", "https://login-bank.example/verify"},
                                {"domain", "login-bank.example"},
                                {"is_safe", false},
                                {"should_block", true},
                                {"category", "phishing"},
                                {"threat_level", "high"},
                                {"confidence", 0.9},
                                {"block_reason", "Known phishing page"},
                                {"checked_at", "2026-03-01T10:15:30Z"}};

QString seededUrlHistory()
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonObject{{"id", "2"},
                                             {"url", "https://login-bank.example/verify"},
                                             {"checked_at", "2026-03-01T10:15:30"},
                                             {"result", UnsafeVerdict}}})
            .toJson());
}

QString seededQrHistory()
{
    const QJsonValue verdict = EndpointFixture::sample(QStringLiteral("links/qr_verdict.json"));
    return QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonObject{{"id", "7"},
                                             {"content", "https://pay.example/?to=x"},
                                             {"content_type", "url"},
                                             {"scanned_at", "2026-03-01T10:15:30.000000"},
                                             {"result", verdict}}})
            .toJson());
}

QString writeQrPng(const QString &dir, const QString &content)
{
    const QString path = dir + QStringLiteral("/code.png");
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("qrencode")),
                  {QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-o"), path, content});
    process.waitForFinished(10000);
    return path;
}

template<typename T> T *child(QWidget *root, const QString &name)
{
    return root ? root->findChild<T *>(name) : nullptr;
}

// The text of the label `name` in `root`, "" while there is none.
QString shownText(QWidget *root, const QString &name)
{
    auto *label = child<BrandTextLabel>(root, name);
    return label ? label->plainText() : QString();
}

} // namespace

class TestLinkScreens : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};
    std::unique_ptr<Navigator> navigator;

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void init()
    {
        env.setUp();
        env.backend().on("GET", QStringLiteral("/api/v1/url/whitelist"), FakeResponse::json(QJsonObject{}));
        env.backend().on("GET", QStringLiteral("/api/v1/url/blacklist"), FakeResponse::json(QJsonObject{}));
        navigator = std::make_unique<Navigator>();
        navigator->resize(420, 860);
    }

    void cleanup()
    {
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.tearDown();
    }

    void widgetTexts()
    {
        QCOMPARE(threatCountText(1), QStringLiteral("1 threat detected"));
        QCOMPARE(threatCountText(4), QStringLiteral("4 threats detected"));
        QCOMPARE(qrContentPreview(QString(50, u'a')), QString(50, u'a'));
        QCOMPARE(qrContentPreview(QString(51, u'a')), QString(50, u'a') + QStringLiteral("..."));
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
        const QList<QPair<qint64, QString>> ages{{59, "Just now"},      {90, "1m ago"},
                                                 {59 * 60, "59m ago"},  {61 * 60, "1h ago"},
                                                 {25 * 3600, "1d ago"}, {8 * 86400, "2/3/2026"}};
        for (const auto &[seconds, text] : ages)
            QCOMPARE(historyAgeText(now.addSecs(-seconds), now), text);
        const QList<QPair<double, QColor>> risks{
            {0.7, AppColors::errorInk()}, {0.2, AppColors::amberInk()}, {0.199, AppColors::accentInk()}};
        for (const auto &[share, color] : risks)
            QCOMPARE(riskColor(share), color);
        QCOMPARE(DomainDetailsCard::scoreColor(65), AppColors::amberInk());
        QCOMPARE(DomainDetailsCard::scoreColor(40), AppColors::amberInk());
        QCOMPARE(DomainDetailsCard::scoreColor(39), AppColors::errorInk());
        QCOMPARE(urlSafetyLabel(false, SeverityLevel::info), QStringLiteral("Info"));
    }

    void checksALinkFromTheKeyboard()
    {
        env.backend().on("POST", QStringLiteral("/api/v1/url/check"), FakeResponse::json(UnsafeVerdict));
        auto *screen = new UrlProtectionScreen;
        navigator->setHome(screen);
        navigator->show();
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
        QTRY_VERIFY(screen->isInitialized());
        QVERIFY(screen->tabPage()->showsSearch());
        QLineEdit *field = screen->input()->field();
        QTRY_VERIFY(field->isVisible()); // the form shows once its render has run
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QStringLiteral("login-bank.example/verify"));
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), screen->input()->checkButton());
        QTest::keyClick(screen->input()->checkButton(), Qt::Key_Return);
        QTRY_VERIFY(screen->lastResult().has_value());
        // The button, busy during the check, handed the focus back to the field, not on to Back.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(env.backend().count("POST", QStringLiteral("/api/v1/url/check")), 1);
        QCOMPARE(field->text(), QStringLiteral("   login-bank.example/verify"));
        QTRY_VERIFY(screen->findChild<UrlResultCard *>());
        QTRY_COMPARE(shownText(screen, QStringLiteral("historyCount")), QStringLiteral("1 URLs checked"));
    }

    void listSheetShowsAnAdditionAtOnce()
    {
        env.backend().on("POST", QStringLiteral("/api/v1/url/whitelist"), FakeResponse::drop());
        auto *screen = new UrlProtectionScreen;
        navigator->setHome(screen);
        navigator->show();
        QTRY_VERIFY(screen->isInitialized());
        screen->showListManagementSheet();
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("urlListSheet"));
        auto *sheet = navigator->topRouteWidget()->findChild<UrlListSheet *>();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->field(), QStringLiteral("Team.Example/x"));
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QVERIFY(sheet->field()->text().isEmpty());
        QCOMPARE(screen->provider().whitelist().size(), 1);
        QCOMPARE(screen->provider().whitelist().first().domain, QStringLiteral("team.example"));
        QTRY_VERIFY(sheet->findChild<UrlListTile *>());
    }

    void domainDetailsOpenAfterTheLookupOnly()
    {
        env.backend().on(
            "GET", QStringLiteral("/api/v1/url/reputation/login-bank.example"),
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/domain_reputation.json"))));
        env.backend().on("GET", QStringLiteral("/api/v1/url/reputation/down.example"),
                         FakeResponse::json(QJsonObject{}, 503));
        env.backend().on("POST", QStringLiteral("/api/v1/url/blacklist"),
                         FakeResponse::json(QJsonObject{{"id", "b1"}}));
        navigator->setHome(new QWidget);
        auto *screen = new UrlProtectionScreen;
        navigator->push(screen);
        navigator->show();
        QTRY_VERIFY(screen->isInitialized());
        QTRY_COMPARE(navigator->routeCount(), 2);

        kav::test::await(screen->showDomainDetails(QStringLiteral("down.example")));
        QTRY_COMPARE(navigator->routeCount(), 2); // the progress dialog closed, no sheet opened

        auto details = screen->showDomainDetails(QStringLiteral("login-bank.example")); // ends with the sheet
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("domainDetails"));
        QWidget *sheet = navigator->topRouteWidget();
        QVERIFY(sheet->findChild<DomainDetailsCard *>());
        QAbstractButton *block = nullptr;
        for (auto *button : sheet->findChildren<QAbstractButton *>())
            block = button->text() == QStringLiteral("Blacklist") ? button : block;
        QTest::mouseClick(block, Qt::LeftButton);
        kav::test::await(details);
        QTRY_COMPARE(navigator->routeCount(), 2);
        QCOMPARE(screen->provider().blacklist().size(), 1);
        QCOMPARE(navigator->snackBars()->currentText(),
                 QStringLiteral("login-bank.example added to blacklist"));

        // Escape leaves the page.
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_COMPARE(navigator->routeCount(), 1);
    }

    void reportingAFalsePositiveSaysSo()
    {
        env.backend().on("POST", QStringLiteral("/api/v1/qr/report-false-positive"), FakeResponse::empty());
        QrProvider provider;
        auto *screen = new QrScannerScreen(provider);
        navigator->setHome(screen);
        navigator->show();
        const QrScanResult verdict = QrScanResult::fromJson(
            EndpointFixture::sample(QStringLiteral("links/qr_verdict.json")).toObject());
        screen->showResultSheet(verdict);
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("qrResultSheet"));
        QTest::mouseClick(child<QAbstractButton>(navigator->topRouteWidget(), QStringLiteral("reportButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(navigator->snackBars()->currentText(), QStringLiteral("False positive reported"));
        QCOMPARE(navigator->routeCount(), 1);
        QCOMPARE(env.backend().requests().first().json(),
                 QJsonValue(QJsonObject{{"content", verdict.rawContent},
                                        {"reason", "User marked the scan verdict as a false positive"}}));
    }

    void pickedImageOpensTheResultSheet()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("qrencode")).isEmpty())
            QSKIP("qrencode is not installed");
        QTemporaryDir dir;
        const QString content = QStringLiteral("https://pay.example/?to=x");
        const QString png = writeQrPng(dir.path(), content);
        env.backend().on(
            "POST", QStringLiteral("/api/v1/qr/scan"),
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/qr_verdict.json"))));
        QrProvider provider;
        QStringList blocked;
        QrScannerScreen::Options options;
        options.pickImage = [png](QWidget *) { return png; };
        options.blockDomain = [&blocked](const QString &domain) { blocked.append(domain); };
        auto *screen = new QrScannerScreen(provider, options);
        navigator->setHome(screen);
        navigator->show();

        auto *choose = child<QAbstractButton>(screen, QStringLiteral("chooseImageButton"));
        choose->setFocus();
        QTest::keyClick(choose, Qt::Key_Space);
        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("qrResultSheet"));
        QWidget *sheet = navigator->topRouteWidget();
        QVERIFY(child<QAbstractButton>(sheet, QStringLiteral("reportButton")));
        // The sheet lies on the theme's surface: the page behind does not show through.
        QWidget *surface = sheet->objectName() == QLatin1String("linkSheetSurface")
                               ? sheet
                               : sheet->findChild<QWidget *>(QStringLiteral("linkSheetSurface"));
        QVERIFY(surface);
        QTRY_VERIFY(surface->height() > 100);
        const QImage image = surface->grab().toImage();
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 4).rgb(),
                 AppTheme::themeOf(surface).scheme.surface.rgb());
        QTest::mouseClick(child<QAbstractButton>(sheet, QStringLiteral("blockButton")), Qt::LeftButton);
        QCOMPARE(blocked, QStringList{"pay.example"});
        QTest::mouseClick(child<QAbstractButton>(sheet, QStringLiteral("copyButton")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), content);
        QCOMPARE(provider.history().size(), 1);
        QCOMPARE(shownText(screen, QStringLiteral("historyCount")), QStringLiteral("1 scans"));
    }

    void analyzeFollowsTheField()
    {
        env.backend().on("POST", QStringLiteral("/api/v1/qr/scan"),
                         FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/qr_verdict.json")))
                             .after(std::chrono::milliseconds(300)));
        QrProvider provider;
        QrScannerScreen screen(provider);
        QrManualInput *input = screen.manualInput();
        QVERIFY(!input->analyzeButton()->isEnabled());
        QTest::keyClicks(input->field(), QStringLiteral("x"));
        QVERIFY(input->analyzeButton()->isEnabled());
        QTest::keyClick(input->field(), Qt::Key_Backspace);
        QVERIFY(!input->analyzeButton()->isEnabled());
        QTest::keyClicks(input->field(), QStringLiteral("WIFI:S:net;;"));
        QTest::mouseClick(input->analyzeButton(), Qt::LeftButton);
        QCOMPARE(input->analyzeButton()->text(), QStringLiteral("Analyzing..."));
        QVERIFY(!input->analyzeButton()->isEnabled());
        QCOMPARE(provider.history().first().contentType, QStringLiteral("wifi"));
        QTRY_VERIFY(!provider.isScanning());
        QCOMPARE(input->field()->toPlainText(), QStringLiteral("WIFI:S:net;;"));
    }

    void renders_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void renders()
    {
        QFETCH(Brightness, brightness);
        env.prefs().setString(QStringLiteral("url_check_history"), seededUrlHistory());
        env.prefs().setString(QStringLiteral("qr_scan_history"), seededQrHistory());
        auto urlScreen = [](int tab) {
            return [tab]() -> QWidget * {
                auto *screen = new UrlProtectionScreen;
                [&] { QTRY_VERIFY(screen->isInitialized()); }();
                screen->tabPage()->animateToTab(tab);
                return screen;
            };
        };
        kav::test::renderScreenShots(QStringLiteral("url-protection-check"), brightness, urlScreen(0));
        kav::test::renderScreenShots(QStringLiteral("url-protection-history"), brightness, urlScreen(1));
        kav::test::renderScreenShots(QStringLiteral("url-protection-stats"), brightness, urlScreen(2));
        QrProvider provider;
        auto qrScreen = [&provider](int tab) {
            return [&provider, tab]() -> QWidget * {
                auto *screen = new QrScannerScreen(provider);
                screen->tabPage()->animateToTab(tab);
                return screen;
            };
        };
        kav::test::renderScreenShots(QStringLiteral("qr-scanner-scan"), brightness, qrScreen(0));
        kav::test::renderScreenShots(QStringLiteral("qr-scanner-history"), brightness, qrScreen(1));
        kav::test::renderScreenShots(QStringLiteral("qr-scanner-stats"), brightness, qrScreen(2));
        const QrScanResult verdict = QrScanResult::fromJson(
            EndpointFixture::sample(QStringLiteral("links/qr_verdict.json")).toObject());
        kav::test::renderScreenShots(QStringLiteral("qr-result-card"), brightness,
                                     [&verdict]() -> QWidget * { return new QrResultCard(verdict, {}); });
    }
};

QTEST_MAIN(TestLinkScreens)
#include "tst_link_screens.moc"
