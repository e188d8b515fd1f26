// The QR provider and the image decoder: content types, the level mapping, the scan flow against the
// fake backend (from a picture of a code to a stored verdict), the stored history and its counters.
#include "providers/qr_provider.h"
#include "services/qr/qr_image_decoder.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;

namespace {

const QString ScanPath = QStringLiteral("/api/v1/qr/scan");
const QString HistoryKey = QStringLiteral("qr_scan_history");

// A PNG of a QR code holding `content`: drawn by qrencode when it is installed, else by ZXing's writer.
QString writeQrPng(const QString &dir, const QString &content)
{
    const QString path = dir + QStringLiteral("/code.png");
    const QString qrencode = QStandardPaths::findExecutable(QStringLiteral("qrencode"));
    if (!qrencode.isEmpty()) {
        QProcess process;
        process.start(qrencode,
                      {QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("-o"), path, content});
        if (process.waitForFinished(10000) && process.exitCode() == 0)
            return path;
    }
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(4)
                                        .encode(content.toStdString(), 300, 300);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    image.save(path);
    return path;
}

QJsonObject verdict(const QString &level, int threats, const QString &contentType = QStringLiteral("url"))
{
    QJsonArray list;
    for (int i = 0; i < threats; ++i)
        list.append(QJsonObject{{"type", "phishing"}, {"severity", "high"}, {"description", "lure"}});
    return QJsonObject{{"id", "v"},
                       {"raw_content", "x"},
                       {"content_type", contentType},
                       {"threat_level", level},
                       {"threats", list},
                       {"scanned_at", "2026-03-01T10:15:30Z"}};
}

QJsonObject storedEntry(int i, const QJsonObject &result)
{
    QJsonObject entry{{"id", QString::number(5000 - i)},
                      {"content", QStringLiteral("c%1").arg(i)},
                      {"content_type", QJsonValue::Null},
                      {"scanned_at", "2026-01-01T10:00:00.123456"}};
    if (!result.isEmpty())
        entry.insert("result", result);
    return entry;
}

QJsonArray storedArray(PreferenceStore &prefs)
{
    return QJsonDocument::fromJson(prefs.getString(HistoryKey).value_or(QString()).toUtf8()).array();
}

} // namespace

class TestQrProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};

private Q_SLOTS:
    void init() { env.setUp(); }
    void cleanup() { env.tearDown(); }

    void contentTypes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("https in capitals") << "HTTPS://pay.example"
                                           << "url"
                                           << "URL";
        QTest::newRow("http") << "http://a"
                              << "url"
                              << "URL";
        QTest::newRow("space before scheme") << " http://a"
                                             << "text"
                                             << "Plain Text";
        QTest::newRow("mailto") << "mailto:a@b"
                                << "email"
                                << "Email";
        QTest::newRow("tel") << "tel:+1"
                             << "phone"
                             << "Phone Number";
        QTest::newRow("smsto") << "SMSTO:1:hi"
                               << "sms"
                               << "SMS";
        QTest::newRow("wifi") << "WIFI:S:net;;"
                              << "wifi"
                              << "Wi-Fi Network";
        QTest::newRow("vcard mixed case") << "Begin:VCard\nFN:A"
                                          << "vcard"
                                          << "Contact (vCard)";
        QTest::newRow("geo") << "geo:1,2"
                             << "geo"
                             << "Location";
        QTest::newRow("event") << "BEGIN:VEVENT"
                               << "event"
                               << "Calendar Event";
        QTest::newRow("bitcoin") << "bitcoin:1abc"
                                 << "crypto"
                                 << "Cryptocurrency";
        QTest::newRow("litecoin") << "litecoin:Labc"
                                  << "crypto"
                                  << "Cryptocurrency";
        QTest::newRow("empty") << ""
                               << "text"
                               << "Plain Text";
    }
    void contentTypes()
    {
        QFETCH(QString, content);
        QFETCH(QString, word);
        QFETCH(QString, displayName);
        QCOMPARE(QrProvider::detectContentType(content), word);
        QCOMPARE(QrProvider::getContentTypeDisplayName(word.toUpper()), displayName);
    }

    void otherDisplayNames()
    {
        QCOMPARE(QrProvider::getContentTypeDisplayName(QStringLiteral("App_Link")),
                 QStringLiteral("App Link"));
        QCOMPARE(QrProvider::getContentTypeDisplayName(QStringLiteral("barcode")), QStringLiteral("Unknown"));
    }

    void levelsMapOntoTheMessageScale()
    {
        const QList<QPair<QrThreatLevel, SmsThreatLevel>> table{
            {QrThreatLevel::safe, SmsThreatLevel::safe},
            {QrThreatLevel::low, SmsThreatLevel::suspicious},
            {QrThreatLevel::medium, SmsThreatLevel::suspicious},
            {QrThreatLevel::high, SmsThreatLevel::dangerous},
            {QrThreatLevel::critical, SmsThreatLevel::critical},
            {QrThreatLevel::unknown, SmsThreatLevel::suspicious},
        };
        for (const auto &[qr, sms] : table)
            QCOMPARE(qrDisplayLevel(qr), sms);
    }

    void analysisDurationKeepsWholeMicroseconds_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("written");
        QTest::newRow("truncated") << qint64(1234567) << qint64(1234000);
        QTest::newRow("whole microseconds survive") << qint64(5000) << qint64(5000);
        QTest::newRow("below one microsecond") << qint64(999) << qint64(0);
    }
    void analysisDurationKeepsWholeMicroseconds()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, written);
        QJsonObject result = verdict("safe", 0);
        result.insert("analysis_duration", stored);
        QJsonObject json = QrProvider::entryToJson(QrProvider::entryFromJson(storedEntry(0, result)));
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(json["result"].toObject()["analysis_duration"].toInteger(), written);
            json = QrProvider::entryToJson(QrProvider::entryFromJson(json));
        }
        QCOMPARE(json["scanned_at"].toString(), QStringLiteral("2026-01-01T10:00:00.123000"));
        QCOMPARE(json["content_type"], QJsonValue(QJsonValue::Null));
    }

    void pictureOfACodeGetsAVerdictEndToEnd()
    {
        QTemporaryDir dir;
        const QString content = QStringLiteral("https://pay.example/?to=x");
        const QrDecodeResult decoded = decodeQrImageFile(writeQrPng(dir.path(), content));
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.text, content);

        env.backend().on(
            "POST", ScanPath,
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/qr_verdict.json"))));
        QrProvider provider;
        QSignalSpy changed(&provider, &QrProvider::changed);
        auto scan = provider.scanQrCode(decoded.text, QrProvider::detectContentType(decoded.text));
        QVERIFY(provider.isScanning());
        QVERIFY(provider.history().first().isScanning);
        QCOMPARE(provider.history().first().contentType, QStringLiteral("url"));
        const auto result = await(scan);

        QVERIFY(result);
        QCOMPARE(qrDisplayLevel(result->threatLevel), SmsThreatLevel::dangerous);
        QCOMPARE(env.onlyRequest().json(),
                 QJsonValue(QJsonObject{{"content", content}, {"is_image", false}}));
        const QrScanEntry entry = provider.history().first();
        QVERIFY(!entry.isScanning);
        QCOMPARE(entry.content, content);
        QCOMPARE(entry.result, result);
        QCOMPARE(provider.stats(), (QrStats{1, 1, 0}));
        QCOMPARE(storedArray(env.prefs()).size(), 1);
        QVERIFY(!provider.isScanning());
    }

    void imagesOverTheLimitsAreNotDecoded()
    {
        QTemporaryDir dir;
        const QString path = writeQrPng(dir.path(), QStringLiteral("hello"));
        const QSize size = QImage(path).size();
        QCOMPARE(decodeQrImageFile(path, {QFileInfo(path).size() - 1, 8000, 40'000'000}).status,
                 QrDecodeStatus::fileTooLarge);
        QCOMPARE(decodeQrImageFile(path, {1 << 20, size.width() - 1, 40'000'000}).status,
                 QrDecodeStatus::imageTooLarge);
        QCOMPARE(decodeQrImageFile(path, {1 << 20, 8000, qint64(size.width()) * size.height() - 1}).status,
                 QrDecodeStatus::imageTooLarge);
        QFile junk(dir.filePath(QStringLiteral("junk.png")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        QCOMPARE(decodeQrImageFile(junk.fileName()).status, QrDecodeStatus::unreadable);
        QImage blank(200, 200, QImage::Format_Grayscale8);
        blank.fill(Qt::white);
        QCOMPARE(decodeQrImage(blank).status, QrDecodeStatus::noCode);
    }

    void refusedOrFailedScansLeaveTheHistory()
    {
        QrProvider provider;
        env.prefs().setBool(QStringLiteral("prot_qr"), false);
        QCOMPARE(await(provider.scanQrCode(QStringLiteral("hi"))), std::nullopt);
        QCOMPARE(provider.error(), QStringLiteral("QR protection is disabled in Settings."));

        env.prefs().setBool(QStringLiteral("prot_qr"), true);
        env.backend().on("POST", ScanPath, FakeResponse::json(QJsonObject{{"threat_level", "high"}}));
        QCOMPARE(await(provider.scanQrCode(QStringLiteral("hi"))), std::nullopt);
        QCOMPARE(provider.error(),
                 QStringLiteral("Failed to scan QR code: QR scan response is missing \"scanned_at\""));
        QVERIFY(provider.history().isEmpty());

        QSignalSpy changed(&provider, &QrProvider::changed);
        QVERIFY(!await(provider.reportFalsePositive(QString())));
        QCOMPARE(changed.count(), 0);
        QVERIFY(provider.error().has_value());
        env.backend().on("POST", QStringLiteral("/api/v1/qr/report-false-positive"), FakeResponse::empty());
        QVERIFY(await(provider.reportFalsePositive(QStringLiteral("hi"))));
        QCOMPARE(provider.error(), std::nullopt);
    }

    // A stored history that cannot be read is never replaced by the next save, only by a clear.
    void unreadableHistoryIsKeptUntilCleared_data()
    {
        QTest::addColumn<QString>("stored"); // "" for a value of another type
        QTest::newRow("not JSON") << QStringLiteral("{not json");
        QTest::newRow("not an array") << QStringLiteral("{\"id\":\"1\"}");
        QTest::newRow("not text") << QString();
    }
    void unreadableHistoryIsKeptUntilCleared()
    {
        QFETCH(QString, stored);
        if (stored.isEmpty())
            env.prefs().setBool(HistoryKey, true);
        else
            env.prefs().setString(HistoryKey, stored);
        env.backend().on(
            "POST", ScanPath,
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/qr_verdict.json"))));
        QrProvider provider;
        await(provider.init());
        QVERIFY(await(provider.scanQrCode(QStringLiteral("https://pay.example/"))));
        provider.removeFromHistory(QStringLiteral("no-such-id"));
        if (stored.isEmpty())
            QCOMPARE(env.prefs().getBool(HistoryKey), std::optional(true));
        else
            QCOMPARE(env.prefs().getString(HistoryKey), std::optional(stored));
        provider.clearHistory();
        QCOMPARE(env.prefs().getString(HistoryKey), std::optional(QStringLiteral("[]")));
    }

    void restoredHistoryCountsAndStoresTheNewestHundred()
    {
        QJsonArray stored;
        stored.append(storedEntry(0, verdict("medium", 0)));  // counted only in the total
        stored.append(storedEntry(1, verdict("unknown", 2))); // a threat
        stored.append(storedEntry(2, verdict("safe", 1)));    // safe, but listed as a recent threat
        QJsonObject badLevel = verdict("severe", 0);
        stored.append(storedEntry(3, badLevel)); // skipped
        QJsonObject noTime = storedEntry(4, {});
        noTime.remove("scanned_at");
        stored.append(noTime); // skipped
        for (int i = 5; i < 125; ++i)
            stored.append(storedEntry(i, verdict("safe", 0)));
        env.prefs().setString(HistoryKey, QJsonDocument(stored).toJson());

        QrProvider provider; // loads on construction
        QCOMPARE(provider.history().size(), 123);
        QCOMPARE(provider.stats(), (QrStats{123, 1, 121}));
        QCOMPARE(provider.recentThreats().size(), 2);

        provider.removeFromHistory(QStringLiteral("no-such-id"));
        const QJsonArray saved = storedArray(env.prefs());
        QCOMPARE(saved.size(), 100);
        QCOMPARE(saved.first()["content"].toString(), QStringLiteral("c0"));
        QCOMPARE(saved.last()["content"].toString(), QStringLiteral("c101"));
    }
};

QTEST_GUILESS_MAIN(TestQrProvider)
#include "tst_qr_provider.moc"
