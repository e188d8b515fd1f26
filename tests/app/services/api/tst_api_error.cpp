// Mapping of HTTP-client failures onto ApiError.
#include "services/api/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kav::app;

namespace {

// A failure as the HTTP client reports it. `body` is parsed as JSON when it parses, else kept as
// text; an empty `body` means none. A negative `status` means no answer.
HttpFailure makeFailure(HttpFailureKind kind, int status, const QByteArray &body, const QString &message)
{
    std::optional<ApiResponse> response;
    if (status >= 0) {
        response = ApiResponse{};
        response->statusCode = status;
        if (!body.isEmpty()) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(body, &error);
            if (error.error == QJsonParseError::NoError)
                response->body =
                    document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
            else
                response->body = QJsonValue(QString::fromUtf8(body));
        }
    }
    return HttpFailure(kind, ApiRequest::get(QStringLiteral("/api/v1/x")), response, message);
}

} // namespace

class TestApiError : public QObject {
    Q_OBJECT

private slots:
    void mapsClientFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasClientMessage");
        QTest::addColumn<int>("expectedStatus"); // -1: none
        QTest::addColumn<QString>("expectedMessage");
        QTest::addColumn<QString>("expectedCode");       // "-": none
        QTest::addColumn<QByteArray>("expectedDetails"); // empty: none

        const int bad = int(HttpFailureKind::BadResponse);
        const QString client = QStringLiteral("Request failed with status code");
        QTest::newRow("404 message and code")
            << bad << 404 << QByteArray(R"({"message":"Not here","code":"NOT_FOUND"})") << true << 404
            << "Not here"
            << "NOT_FOUND" << QByteArray();
        QTest::newRow("500 error and details")
            << bad << 500 << QByteArray(R"({"error":"Boom","details":{"field":"x"}})") << true << 500
            << "Boom"
            << "-" << QByteArray(R"({"field":"x"})");
        QTest::newRow("null message falls to error")
            << bad << 400 << QByteArray(R"({"message":null,"error":"x"})") << true << 400 << "x"
            << "-" << QByteArray();
        QTest::newRow("empty message is a message")
            << bad << 400 << QByteArray(R"({"message":"","error":"x"})") << true << 400 << ""
            << "-" << QByteArray();
        QTest::newRow("empty object: client description")
            << bad << 400 << QByteArray("{}") << true << 400 << client << "-" << QByteArray();
        QTest::newRow("empty object without description")
            << bad << 400 << QByteArray("{}") << false << 400 << "Unknown error"
            << "-" << QByteArray();
        QTest::newRow("502 plain text")
            << bad << 502 << QByteArray("Bad Gateway") << true << 502 << client << "UNKNOWN" << QByteArray();
        QTest::newRow("503 JSON array body")
            << bad << 503 << QByteArray("[1]") << true << 503 << client << "UNKNOWN" << QByteArray();
        QTest::newRow("receive time-out")
            << int(HttpFailureKind::ReceiveTimeout) << -1 << QByteArray() << true << -1
            << "Connection timed out. Please check your internet connection."
            << "TIMEOUT" << QByteArray();
        QTest::newRow("connect time-out")
            << int(HttpFailureKind::ConnectionTimeout) << -1 << QByteArray() << true << -1
            << "Connection timed out. Please check your internet connection."
            << "TIMEOUT" << QByteArray();
        QTest::newRow("send time-out") << int(HttpFailureKind::SendTimeout) << -1 << QByteArray() << true
                                       << -1 << "Connection timed out. Please check your internet connection."
                                       << "TIMEOUT" << QByteArray();
        QTest::newRow("cancelled") << int(HttpFailureKind::Cancelled) << -1 << QByteArray() << true << -1
                                   << "Request was cancelled."
                                   << "CANCELLED" << QByteArray();
        QTest::newRow("connection error")
            << int(HttpFailureKind::ConnectionError) << -1 << QByteArray() << true << -1
            << "Unable to connect to server. Please check your internet connection."
            << "CONNECTION_ERROR" << QByteArray();
        QTest::newRow("bad certificate")
            << int(HttpFailureKind::BadCertificate) << -1 << QByteArray() << true << -1 << "client says"
            << "UNKNOWN" << QByteArray();
        QTest::newRow("unknown without description") << int(HttpFailureKind::Unknown) << -1 << QByteArray()
                                                     << false << -1 << "An unexpected error occurred."
                                                     << "UNKNOWN" << QByteArray();
        QTest::newRow("JSON body wins over a time-out kind")
            << int(HttpFailureKind::ReceiveTimeout) << 504 << QByteArray(R"({"message":"slow"})") << true
            << 504 << "slow"
            << "-" << QByteArray();
    }

    void mapsClientFailures()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasClientMessage);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedMessage);
        QFETCH(QString, expectedCode);
        QFETCH(QByteArray, expectedDetails);

        QString clientMessage;
        if (hasClientMessage) {
            clientMessage = status >= 0 ? QStringLiteral("Request failed with status code")
                                        : QStringLiteral("client says");
        }
        const ApiError error =
            ApiError::fromClientError(makeFailure(HttpFailureKind(kind), status, body, clientMessage));

        QCOMPARE(error.statusCode().has_value(), expectedStatus >= 0);
        if (expectedStatus >= 0)
            QCOMPARE(*error.statusCode(), expectedStatus);
        QCOMPARE(error.message(), expectedMessage);
        QCOMPARE(error.code().has_value(), expectedCode != u"-");
        if (error.code())
            QCOMPARE(*error.code(), expectedCode);
        QCOMPARE(error.details().has_value(), !expectedDetails.isEmpty());
        if (error.details())
            QCOMPARE(*error.details(), QJsonDocument::fromJson(expectedDetails).object());
    }

    void textForm()
    {
        const ApiError timeout = ApiError::fromClientError(
            makeFailure(HttpFailureKind::ReceiveTimeout, -1, {}, QStringLiteral("x")));
        QCOMPARE(
            timeout.toString(),
            QStringLiteral("ApiError(null): Connection timed out. Please check your internet connection."));
        QCOMPARE(QString::fromUtf8(timeout.what()), timeout.toString());
        QCOMPARE(ApiError(QStringLiteral("Nope"), 404).toString(), QStringLiteral("ApiError(404): Nope"));
    }

    void wronglyTypedErrorBodyIsATypeError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("message number") << QByteArray(R"({"message":5})");
        QTest::newRow("error object") << QByteArray(R"({"error":{}})");
        QTest::newRow("code number") << QByteArray(R"({"message":"m","code":7})");
        QTest::newRow("details array") << QByteArray(R"({"message":"m","details":[]})");
    }

    void wronglyTypedErrorBodyIsATypeError()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 ApiError::fromClientError(makeFailure(HttpFailureKind::BadResponse, 400,
                                                                       body, QStringLiteral("d"))));
    }
};

QTEST_GUILESS_MAIN(TestApiError)
#include "tst_api_error.moc"
