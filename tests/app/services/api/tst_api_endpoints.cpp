// Path builders and the check of user-supplied backend addresses.
#include "services/api/api_config.h"
#include "services/api/api_endpoints.h"
#include "services/api/api_error.h"

#include <QTest>

using namespace kav::app;

class TestApiEndpoints : public QObject {
    Q_OBJECT

private slots:
    void buildsPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("alert") << ApiEndpoints::alertMarkRead(QStringLiteral("a1"))
                               << "/api/v1/alerts/a1/read";
        QTest::newRow("device") << ApiEndpoints::deviceLocationHistory(QStringLiteral("d-1"))
                                << "/api/v1/device/d-1/location/history";
        QTest::newRow("taxii") << ApiEndpoints::taxiiCollectionObjects(QStringLiteral("c1"))
                               << "/taxii2/collections/c1/objects";
        QTest::newRow("traversal stays one segment")
            << ApiEndpoints::webhookDelete(QStringLiteral("a/../b?x")) << "/api/v1/webhooks/a%2F..%2Fb%3Fx";
        QTest::newRow("fragment") << ApiEndpoints::integration(QStringLiteral("x#y"))
                                  << "/api/v1/integrations/x%23y";
        QTest::newRow("phone plus") << ApiEndpoints::scamPhoneReputation(QStringLiteral("+1 555"))
                                    << "/api/v1/scam/phone/%2B1%20555";
        QTest::newRow("domain kept") << ApiEndpoints::urlReputation(QStringLiteral("sub.example.com"))
                                     << "/api/v1/url/reputation/sub.example.com";
        QTest::newRow("unicode") << ApiEndpoints::sourceUpdate(QStringLiteral("ä"))
                                 << "/api/v1/sources/%C3%A4";
    }

    void buildsPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(path, expected);
    }

    void refusesUnusableParameters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void refusesUnusableParameters()
    {
        QFETCH(QString, value);
        try {
            ApiEndpoints::webhookTest(value);
            QFAIL("no error");
        } catch (const ApiError &error) {
            QCOMPARE(error.code().value_or(QString()), QStringLiteral("INVALID_ARGUMENT"));
            QVERIFY(!error.statusCode());
        }
    }

    void acceptsBackendUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // "-": refused
        const int http = int(BackendUrlKind::Http);
        const int ws = int(BackendUrlKind::WebSocket);
        QTest::newRow("https trimmed, slash kept")
            << " https://api.example.org/ " << http << "https://api.example.org/";
        QTest::newRow("http remote") << "http://api.example.org" << http << "-";
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << http << "http://127.0.0.1:8080";
        QTest::newRow("http localhost") << "http://localhost:8000" << http << "http://localhost:8000";
        QTest::newRow("http loopback v6") << "http://[::1]:8000" << http << "http://[::1]:8000";
        QTest::newRow("localhost look-alike") << "http://localhost.evil.example" << http << "-";
        QTest::newRow("bare host") << "api.example.org" << http << "-";
        QTest::newRow("empty") << "   " << http << "-";
        QTest::newRow("ftp") << "ftp://api.example.org" << http << "-";
        QTest::newRow("wss") << "wss://api.example.org" << ws << "wss://api.example.org";
        QTest::newRow("ws remote") << "ws://api.example.org" << ws << "-";
        QTest::newRow("ws loopback") << "ws://127.0.0.1:9000" << ws << "ws://127.0.0.1:9000";
        QTest::newRow("https for the stream") << "https://api.example.org" << ws << "-";
    }

    void acceptsBackendUrls()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const auto accepted = acceptedBackendUrl(text, BackendUrlKind(kind));
        QCOMPARE(accepted.value_or(QStringLiteral("-")), expected);
    }
};

QTEST_GUILESS_MAIN(TestApiEndpoints)
#include "tst_api_endpoints.moc"
