// The QR scanner's camera over a fake feed and the fake backend: a code in a camera picture goes the
// way of a picked picture's code and stops the camera, pictures are read at most every 200 ms and one
// code at a time, the camera runs only while its area can be seen, the header's torch and camera
// actions follow what the feed offers, and without a feed or a camera "Choose Image" is what is left.
#include "platform/camera_feed.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/pressable.h"
#include "providers/qr_provider.h"
#include "screens/qr_scanner/qr_scanner_screen.h"
#include "widgets/links/qr_widgets.h"

#include "support/endpoint_fixture.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <memory>

using namespace kav::app;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString ScanPath = QStringLiteral("/api/v1/qr/scan");
const QString CodeText = QStringLiteral("https://pay.example/?to=x");

// A camera that shows whatever the test hands it and records what it was asked to do.
class FakeCameraFeed : public CameraFeed {
public:
    FakeCameraFeed(int cameras, bool torch, QObject *parent)
        : CameraFeed(parent), cameras(cameras), torch(torch)
    {
    }

    int cameraCount() const override { return cameras; }
    void start() override
    {
        running = true;
        ++starts;
    }
    void stop() override
    {
        running = false;
        ++stops;
    }
    void switchCamera() override { ++switches; }
    bool hasTorch() const override { return torch; }
    void setTorch(bool on) override { torchRequests.append(on); }

    // Delivered as the platform would, also after stop() (a picture still on its way).
    void show(const QImage &picture) { Q_EMIT frame(picture); }

    int cameras;
    bool torch;
    bool running = false;
    int starts = 0;
    int stops = 0;
    int switches = 0;
    QList<bool> torchRequests;
};

// A 1280 × 720 camera picture: a dim, uneven scene, with a QR code of `content` held up in the
// middle when one is given.
QImage cameraPicture(const QString &content = {})
{
    QImage picture(1280, 720, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient scene(0, 0, 1280, 720);
    scene.setColorAt(0, QColor(0x3a, 0x40, 0x48));
    scene.setColorAt(1, QColor(0x8a, 0x7c, 0x66));
    painter.fillRect(picture.rect(), scene);
    painter.fillRect(QRect(80, 420, 360, 260), QColor(0x5b, 0x4a, 0x3a));
    if (!content.isEmpty()) {
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                            .setEncoding(ZXing::CharacterSet::UTF8)
                                            .setMargin(4)
                                            .encode(content.toStdString(), 320, 320);
        QImage code(matrix.width(), matrix.height(), QImage::Format_RGB32);
        for (int y = 0; y < matrix.height(); ++y)
            for (int x = 0; x < matrix.width(); ++x)
                code.setPixel(x, y, matrix.get(x, y) ? qRgb(20, 20, 24) : qRgb(235, 235, 228));
        painter.drawImage(QRect(480, 200, 320, 320), code);
    }
    return picture;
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

class TestQrScannerCamera : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};
    std::unique_ptr<Navigator> navigator;
    QPointer<FakeCameraFeed> feed;

    // A screen on the navigator whose camera library gives `feed` (none when `cameras` < 0).
    QrScannerScreen *showScreen(QrProvider &provider, int cameras = 1, bool torch = false)
    {
        QrScannerScreen::Options options;
        options.pickImage = [](QWidget *) { return QString(); };
        options.cameraFeed = [this, cameras, torch](QObject *parent) -> CameraFeed * {
            if (cameras < 0)
                return nullptr;
            feed = new FakeCameraFeed(cameras, torch, parent);
            return feed;
        };
        auto *screen = new QrScannerScreen(provider, options);
        navigator->setHome(screen);
        navigator->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(navigator.get())); }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void init()
    {
        env.setUp();
        navigator = std::make_unique<Navigator>();
        navigator->resize(420, 860);
        feed = nullptr;
    }

    void cleanup()
    {
        Haptics::setListener({});
        navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.tearDown();
    }

    void aCodeInThePictureOpensItsResultAndStopsTheCamera()
    {
        env.backend().on(
            "POST", ScanPath,
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/qr_verdict.json"))));
        QList<Haptics::Kind> haptics;
        Haptics::setListener([&haptics](Haptics::Kind kind) { haptics.append(kind); });
        QrProvider provider;
        QrScannerScreen *screen = showScreen(provider);
        QTRY_VERIFY(feed && feed->running);
        QVERIFY(screen->showsCamera());
        // "Choose Image" stays at hand under the live picture.
        auto *choose = child<QAbstractButton>(screen, QStringLiteral("chooseImageButton"));
        QVERIFY(choose->isVisible());
        QVERIFY(!child<QWidget>(screen, QStringLiteral("noCameraPanel"))->isVisible());

        // The first picture is read; one 100 ms later is only shown, one 200 ms after the first is read.
        feed->show(cameraPicture());
        env.clock().advance(std::chrono::milliseconds(100));
        feed->show(cameraPicture(CodeText));
        QVERIFY(provider.history().isEmpty());
        env.clock().advance(std::chrono::milliseconds(100));
        feed->show(cameraPicture(CodeText));
        QCOMPARE(provider.history().size(), 1);
        QCOMPARE(provider.history().first().content, CodeText);
        QCOMPARE(provider.history().first().contentType, QStringLiteral("url"));
        QVERIFY(!feed->running);
        QCOMPARE(haptics, QList<Haptics::Kind>{Haptics::Kind::MediumImpact});

        // A picture still on its way, long after: the code being checked is the only one.
        env.clock().advance(std::chrono::seconds(1));
        feed->show(cameraPicture(CodeText));
        QCOMPARE(provider.history().size(), 1);

        QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("qrResultSheet"));
        QWidget *sheet = navigator->topRouteWidget();
        QVERIFY(sheet->findChild<QrResultCard *>());
        QVERIFY(child<QAbstractButton>(sheet, QStringLiteral("reportButton")));
        QCOMPARE(env.backend().count("POST", ScanPath), 1);
        QCOMPARE(shownText(screen, QStringLiteral("historyCount")), QStringLiteral("1 scans"));
        QVERIFY(!feed->running); // not under the sheet

        QTest::mouseClick(child<QAbstractButton>(sheet, QStringLiteral("scanAgainButton")), Qt::LeftButton);
        QTRY_COMPARE(navigator->routeCount(), 1);
        QTRY_VERIFY(feed->running);
    }

    void aCheckWithoutVerdictStartsTheCameraAgain()
    {
        env.backend().on("POST", ScanPath, FakeResponse::json(QJsonObject{}, 500));
        QrProvider provider;
        showScreen(provider);
        QTRY_VERIFY(feed && feed->running);
        feed->show(cameraPicture(CodeText));
        QVERIFY(!feed->running);
        QTRY_VERIFY(!provider.isScanning());
        QTRY_VERIFY(feed->running);
        QVERIFY(provider.history().isEmpty());
        QCOMPARE(navigator->routeCount(), 1);
    }

    void theCameraRunsOnlyWhileItsAreaCanBeSeen()
    {
        QrProvider provider;
        QrScannerScreen *screen = showScreen(provider);
        QTRY_VERIFY(feed && feed->running);

        screen->tabPage()->animateToTab(1);
        QTRY_VERIFY(!feed->running);
        screen->tabPage()->animateToTab(0);
        QTRY_VERIFY(feed->running);

        auto sheet = showAppSheet(screen, new QLabel(QStringLiteral("cover")), 0.5, QStringLiteral("cover"));
        QTRY_VERIFY(!feed->running);
        navigator->pop();
        QTRY_VERIFY(feed->running);

        navigator->push(new QLabel(QStringLiteral("next page")));
        QTRY_VERIFY(!feed->running);
        navigator->pop();
        QTRY_VERIFY(feed->running);

        // Pictures that come while the camera is stopped are neither shown nor read.
        screen->tabPage()->animateToTab(1);
        QTRY_VERIFY(!feed->running);
        feed->show(cameraPicture(CodeText));
        QVERIFY(provider.history().isEmpty());
    }

    void withoutACameraChooseImageIsLeft_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no camera library") << -1 << false;
        QTest::newRow("no camera") << 0 << false;
        QTest::newRow("camera fails") << 1 << true;
    }
    void withoutACameraChooseImageIsLeft()
    {
        QFETCH(int, cameras);
        QFETCH(bool, fails);
        QrProvider provider;
        QrScannerScreen *screen = showScreen(provider, cameras, true);
        if (cameras >= 0)
            QTRY_VERIFY(feed);
        if (fails) {
            QTRY_VERIFY(feed->running);
            Q_EMIT feed->failed(QStringLiteral("Camera is in use"));
        }
        QTRY_VERIFY(child<QWidget>(screen, QStringLiteral("noCameraPanel"))->isVisible());
        QVERIFY(!screen->showsCamera());
        QVERIFY(!screen->isCameraRunning());
        if (feed)
            QVERIFY(!feed->running);
        auto *choose = child<QAbstractButton>(screen, QStringLiteral("chooseImageButton"));
        QVERIFY(choose->isVisible());
        QCOMPARE(choose->parentWidget()->objectName(), QStringLiteral("noCameraPanel"));
        QVERIFY(!screen->torchAction()->isVisible());
        QVERIFY(!screen->switchCameraAction()->isVisible());

        // A camera that turns up later is used.
        if (cameras == 0) {
            feed->cameras = 1;
            Q_EMIT feed->changed();
            QVERIFY(screen->showsCamera());
            QTRY_VERIFY(feed->running);
            QVERIFY(screen->torchAction()->isVisible());
        }
    }

    void headerActionsFollowTheFeed_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<bool>("torch");
        QTest::newRow("one camera") << 1 << false;
        QTest::newRow("torch") << 1 << true;
        QTest::newRow("two cameras") << 2 << false;
        QTest::newRow("two cameras and a torch") << 2 << true;
    }
    void headerActionsFollowTheFeed()
    {
        QFETCH(int, cameras);
        QFETCH(bool, torch);
        QrProvider provider;
        QrScannerScreen *screen = showScreen(provider, cameras, torch);
        navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(navigator.get()));
        QTRY_VERIFY(feed && feed->running);
        IconButton *torchAction = screen->torchAction();
        IconButton *switchAction = screen->switchCameraAction();
        QCOMPARE(torchAction->isVisible(), torch);
        QCOMPARE(switchAction->isVisible(), cameras > 1);
        QCOMPARE(torchAction->accessibleName(), QStringLiteral("Torch"));
        QCOMPARE(switchAction->accessibleName(), QStringLiteral("Switch Camera"));

        // Tab reaches the shown actions; Space uses them.
        QSet<QWidget *> reached;
        child<QAbstractButton>(screen, QStringLiteral("chooseImageButton"))->setFocus();
        for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        QCOMPARE(reached.contains(torchAction), torch);
        QCOMPARE(reached.contains(switchAction), cameras > 1);
        if (torch) {
            torchAction->setFocus();
            QTest::keyClick(torchAction, Qt::Key_Space);
            QTest::keyClick(torchAction, Qt::Key_Space);
            QCOMPARE(feed->torchRequests, (QList<bool>{true, false}));
            QVERIFY(!torchAction->isChecked());
        }
        if (cameras > 1) {
            switchAction->setFocus();
            QTest::keyClick(switchAction, Qt::Key_Space);
            QCOMPARE(feed->switches, 1);
        }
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
        QrProvider provider;
        QList<QPointer<FakeCameraFeed>> feeds;
        auto make = [&provider, &feeds]() -> QWidget * {
            QrScannerScreen::Options options;
            options.cameraFeed = [&feeds](QObject *parent) -> CameraFeed * {
                feeds.append(new FakeCameraFeed(2, true, parent));
                return feeds.last();
            };
            return new QrScannerScreen(provider, options);
        };
        // The picture with the code is shown but, coming right after the first one, not read.
        auto prepare = [&feeds](QWidget *) {
            QTRY_VERIFY(!feeds.isEmpty() && feeds.last() && feeds.last()->running);
            feeds.last()->show(cameraPicture());
            feeds.last()->show(cameraPicture(CodeText));
        };
        kav::test::renderScreenShots(QStringLiteral("qr-scanner-camera"), brightness, make, prepare);
        QVERIFY(provider.history().isEmpty());
    }
};

QTEST_MAIN(TestQrScannerCamera)
#include "tst_qr_scanner_camera.moc"
