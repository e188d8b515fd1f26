// The device and anti-theft endpoints against a fake backend: the request of every method, the
// device-id requirement, the settings key translation, the answer forms and the cache bypass.
#include "support/endpoint_fixture.h"

using namespace kav::app;
using namespace kav::test;
using namespace std::chrono_literals;

namespace {

const QString family = QStringLiteral("device");
const QString prefix = QStringLiteral("/api/v1/device/dev-1");

QByteArray sampleOf(const char *name)
{
    return sample(family, QString::fromLatin1(name));
}

// Every device-scoped method with the request it sends, the answer served and the result expected.
struct DeviceRow {
    const char *name;
    EndpointCall endpoint;
    QByteArray method;
    QString suffix;
    QJsonValue body; // undefined: none
    QByteArray answer;
    QJsonValue result;
};

QList<DeviceRow> deviceScopedRows()
{
    using C = KavandorApiClient;
    const QJsonValue none(QJsonValue::Undefined);
    const QByteArray command = sampleOf("command.json");
    const QJsonValue commandJson = parseJson(command);
    return {
        {"registerPushToken", call(&C::registerPushToken, QStringLiteral("push-1")), "POST", "/push-token",
         QJsonObject{{"token", "push-1"}, {"platform", "windows"}}, "{}", true},
        {"getAntiTheftSettings", call(&C::getAntiTheftSettings, false), "GET", "/settings", none,
         sampleOf("anti_theft_settings.json"), parseJson(sampleOf("anti_theft_settings.json"))},
        {"updateAntiTheftSettings",
         call(&C::updateAntiTheftSettings,
              QJsonObject{{"lock_enabled", true}, {"selfie_on_wrong_pin", false}}),
         "PUT", "/settings",
         QJsonObject{{"device_id", "dev-1"}, {"enable_remote_lock", true}, {"selfie_on_wrong_pin", false}},
         "", true},
        {"getDeviceSecurityStatus", call(&C::getDeviceSecurityStatus, false), "GET", "/security-status", none,
         sampleOf("security_status.json"), parseJson(sampleOf("security_status.json"))},
        {"getLocationHistory", call(&C::getLocationHistory, false), "GET", "/location/history", none,
         sampleOf("location_history.json"), parseJson(sampleOf("location_history.json"))["locations"]},
        {"getSIMHistory", call(&C::getSIMHistory, false), "GET", "/sim/history", none,
         sampleOf("sim_history.json"), parseJson(sampleOf("sim_history.json"))["events"]},
        {"addTrustedSIM", call(&C::addTrustedSIM, QStringLiteral("8944500601200000999")), "POST",
         "/sim/trusted", QJsonObject{{"iccid", "8944500601200000999"}}, "", true},
        {"locateDevice", call(&C::locateDevice), "POST", "/locate", none, command, commandJson},
        {"lockDevice", call(&C::lockDevice, QStringLiteral("Call 555-0100")), "POST", "/lock",
         QJsonObject{{"message", "Call 555-0100"}}, command, commandJson},
        {"lockDevice without message", call(&C::lockDevice, QString()), "POST", "/lock", QJsonObject{}, "",
         QJsonObject{}},
        {"ringDevice", call(&C::ringDevice), "POST", "/ring", none, command, commandJson},
        {"wipeDevice", call(&C::wipeDevice), "POST", "/wipe",
         QJsonObject{{"confirmation_id", "WIPE"},
                     {"factory_reset", true},
                     {"wipe_sd_card", false},
                     {"wipe_esim", false}},
         command, commandJson},
        {"markDeviceStolen", call(&C::markDeviceStolen), "POST", "/mark-stolen", none, "{}", true},
        {"markDeviceLost", call(&C::markDeviceLost), "POST", "/mark-lost", none, "", true},
        {"markDeviceRecovered", call(&C::markDeviceRecovered), "POST", "/mark-recovered", none, "{}", true},
    };
}

void addDeviceScopedRows()
{
    QTest::addColumn<EndpointCall>("endpoint");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QJsonValue>("result");
    for (const DeviceRow &row : deviceScopedRows()) {
        QTest::newRow(row.name) << row.endpoint << row.method << row.suffix << row.body << row.answer
                                << row.result;
    }
}

} // namespace

class TestDeviceEndpoints : public QObject {
    Q_OBJECT

private slots:
    void sendsItsRequest_data() { addDeviceScopedRows(); }
    void sendsItsRequest()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonValue, body);
        QFETCH(QByteArray, answer);
        QFETCH(QJsonValue, result);

        EndpointFixture f;
        f.backend().on(method, prefix + suffix,
                       answer.isEmpty() ? FakeResponse::empty(200) : rawJson(answer));
        QCOMPARE(f.run(endpoint), result);
        QCOMPARE(f.backend().requests().size(), 1);
        verifyRequest(f.backend().requests().first(), method, prefix + suffix, QString(), body);
    }

    void withoutDeviceIdNothingIsSent_data() { addDeviceScopedRows(); }
    void withoutDeviceIdNothingIsSent()
    {
        QFETCH(EndpointCall, endpoint);

        EndpointFixture f(std::nullopt);
        const auto error = f.apiError(endpoint);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::NoDeviceId);
        QCOMPARE(error->message(),
                 QStringLiteral(
                     "Device is not registered with the backend; device-scoped endpoints are unavailable."));
        QVERIFY(!error->statusCode());
        QCOMPARE(f.backend().requests().size(), 0);
    }

    void deviceIdIsOnePathSegment()
    {
        EndpointFixture f(QStringLiteral("dev/1 x"));
        f.backend().on("GET", QStringLiteral("/api/v1/device/dev%2F1%20x/settings"), rawJson("{}"));
        QCOMPARE(f.run(call(&KavandorApiClient::getAntiTheftSettings, false)), QJsonValue(QJsonObject{}));
        QCOMPARE(f.backend().count("GET", QStringLiteral("/api/v1/device/dev%2F1%20x/settings")), 1);
    }

    void argumentAndPlatformErrorsComeFirst_data()
    {
        QTest::addColumn<std::optional<QString>>("deviceId");
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const std::optional<QString> held = QStringLiteral("dev-1");
        const std::optional<QString> none;
        const EndpointCall emptyToken = call(&KavandorApiClient::registerPushToken, QString());
        const EndpointCall audit = call(&KavandorApiClient::auditOSVulnerabilities);
        QTest::newRow("empty push token, device id held")
            << held << emptyToken << ApiError::InvalidArgument << "A non-empty push token is required";
        QTest::newRow("empty push token before the device id check")
            << none << emptyToken << ApiError::InvalidArgument << "A non-empty push token is required";
        QTest::newRow("audit, device id held")
            << held << audit << ApiError::UnsupportedPlatform
            << "OS vulnerability audit is only supported on Android and iOS";
        QTest::newRow("audit without device id")
            << none << audit << ApiError::UnsupportedPlatform
            << "OS vulnerability audit is only supported on Android and iOS";
    }
    void argumentAndPlatformErrorsComeFirst()
    {
        QFETCH(std::optional<QString>, deviceId);
        QFETCH(EndpointCall, endpoint);
        QFETCH(QString, code);
        QFETCH(QString, message);

        EndpointFixture f(deviceId);
        const auto error = f.apiError(endpoint);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), code);
        QCOMPARE(error->message(), message);
        QCOMPARE(f.backend().requests().size(), 0);
    }

    void settingsKeysAreTranslated_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QJsonObject>("sent");
        QTest::newRow("all six caller keys")
            << QJsonObject{{"locate_enabled", true},         {"lock_enabled", false},
                           {"wipe_enabled", true},           {"thief_selfie_enabled", false},
                           {"sim_monitoring_enabled", true}, {"max_unlock_attempts", 5}}
            << QJsonObject{{"device_id", "dev-1"},         {"enable_remote_locate", true},
                           {"enable_remote_lock", false},  {"enable_remote_wipe", true},
                           {"enable_thief_selfie", false}, {"enable_sim_alert", true},
                           {"selfie_after_attempts", 5}};
        QTest::newRow("server names pass unchanged")
            << QJsonObject{{"enable_remote_wipe", false}, {"trusted_sim_iccids", QJsonArray{"89"}}}
            << QJsonObject{{"device_id", "dev-1"},
                           {"enable_remote_wipe", false},
                           {"trusted_sim_iccids", QJsonArray{"89"}}};
        QTest::newRow("empty settings send the device id only")
            << QJsonObject{} << QJsonObject{{"device_id", "dev-1"}};
    }
    void settingsKeysAreTranslated()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QJsonObject, sent);

        EndpointFixture f;
        f.backend().on("PUT", prefix + "/settings", FakeResponse::empty(200));
        QCOMPARE(f.run(call(&KavandorApiClient::updateAntiTheftSettings, settings)), QJsonValue(true));
        QCOMPARE(f.backend().requests().size(), 1);
        QCOMPARE(f.backend().requests().first().json(), QJsonValue(sent));
    }

    void requiredLists_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message"); // empty: succeeds with an empty list
        const EndpointCall locations = call(&KavandorApiClient::getLocationHistory, false);
        const EndpointCall events = call(&KavandorApiClient::getSIMHistory, false);
        const QString noLocations =
            QStringLiteral("Unexpected location history response: missing \"locations\" list");
        const QString noEvents = QStringLiteral("Unexpected SIM history response: missing \"events\" list");
        QTest::newRow("locations null")
            << locations << "/location/history" << QByteArray(R"({"locations":null})") << noLocations;
        QTest::newRow("locations missing")
            << locations << "/location/history" << QByteArray("{}") << noLocations;
        QTest::newRow("locations not a list")
            << locations << "/location/history" << QByteArray(R"({"locations":{"a":1}})") << noLocations;
        QTest::newRow("locations empty")
            << locations << "/location/history" << QByteArray(R"({"locations":[]})") << QString();
        QTest::newRow("events missing")
            << events << "/sim/history" << QByteArray(R"({"items":[]})") << noEvents;
        QTest::newRow("events empty")
            << events << "/sim/history" << QByteArray(R"({"events":[]})") << QString();
    }
    void requiredLists()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);

        EndpointFixture f;
        f.backend().on("GET", prefix + suffix, rawJson(answer));
        if (message.isEmpty()) {
            QCOMPARE(f.run(endpoint), QJsonValue(QJsonArray{}));
            return;
        }
        const auto error = f.apiError(endpoint);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::BadResponse);
        QCOMPARE(error->message(), message);
        QVERIFY(!error->statusCode());
    }

    void nonObjectAnswersAreTypeErrors()
    {
        EndpointFixture f;
        f.backend().on("GET", prefix + "/security-status", rawJson("[1,2]"));
        f.backend().on("GET", prefix + "/sim/history", rawJson("[]"));
        f.backend().on("POST", prefix + "/ring", rawJson("\"queued\""));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 f.run(call(&KavandorApiClient::getDeviceSecurityStatus, false)));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, f.run(call(&KavandorApiClient::getSIMHistory, false)));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, f.run(call(&KavandorApiClient::ringDevice)));
    }

    void httpFailuresBecomeApiErrors()
    {
        EndpointFixture f;
        f.backend().on("POST", prefix + "/wipe",
                       rawJson(R"({"message":"Device is offline","code":"DEVICE_OFFLINE"})", 409));
        const auto error = f.apiError(call(&KavandorApiClient::wipeDevice));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(409));
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("DEVICE_OFFLINE")));
        QCOMPARE(error->message(), QStringLiteral("Device is offline"));
    }

    // GETs of this family are cached for 300 s; forceRefresh goes to the backend and stores the fresh
    // answer for the next plain read.
    void forceRefreshBypassesTheCache_data()
    {
        QTest::addColumn<EndpointCall>("cached");
        QTest::addColumn<EndpointCall>("forced");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("key");
        using C = KavandorApiClient;
        QTest::newRow("settings") << call(&C::getAntiTheftSettings, false)
                                  << call(&C::getAntiTheftSettings, true) << "/settings" << QString();
        QTest::newRow("security status")
            << call(&C::getDeviceSecurityStatus, false) << call(&C::getDeviceSecurityStatus, true)
            << "/security-status" << QString();
        QTest::newRow("location history") << call(&C::getLocationHistory, false)
                                          << call(&C::getLocationHistory, true) << "/location/history"
                                          << "locations";
        QTest::newRow("SIM history") << call(&C::getSIMHistory, false) << call(&C::getSIMHistory, true)
                                     << "/sim/history"
                                     << "events";
    }
    void forceRefreshBypassesTheCache()
    {
        QFETCH(EndpointCall, cached);
        QFETCH(EndpointCall, forced);
        QFETCH(QString, suffix);
        QFETCH(QString, key);

        EndpointFixture f;
        auto answer = [&](int version) {
            const QJsonObject item{{"version", version}};
            return key.isEmpty() ? QJsonObject{{"version", version}} : QJsonObject{{key, QJsonArray{item}}};
        };
        auto expected = [&](int version) -> QJsonValue {
            const QJsonObject body = answer(version);
            return key.isEmpty() ? QJsonValue(body) : body.value(key);
        };
        const QString path = prefix + suffix;
        f.backend().onSequence("GET", path, {FakeResponse::json(answer(1)), FakeResponse::json(answer(2))});

        QCOMPARE(f.run(cached), expected(1));
        f.clock().advance(200s);
        QCOMPARE(f.run(cached), expected(1));
        QCOMPARE(f.backend().count("GET", path), 1);
        QCOMPARE(f.run(forced), expected(2));
        QCOMPARE(f.backend().count("GET", path), 2);
        QCOMPARE(f.run(cached), expected(2));
        QCOMPARE(f.backend().count("GET", path), 2);
    }

    void registerDeviceLaysExtraOverTheDescription()
    {
        EndpointFixture f;
        const QByteArray answer = sampleOf("register_device.json");
        f.backend().on("POST", QStringLiteral("/api/v1/auth/device"), rawJson(answer, 201));

        const QJsonObject extra{{"device_name", "Office PC"}, {"fcm_token", "push-1"}};
        QCOMPARE(f.run(call(&KavandorApiClient::registerDevice, extra)), parseJson(answer));

        QCOMPARE(f.backend().requests().size(), 1);
        const QJsonObject sent = f.backend().requests().first().json().toObject();
        QCOMPARE(sent.value("device_name").toString(), QStringLiteral("Office PC"));
        QCOMPARE(sent.value("fcm_token").toString(), QStringLiteral("push-1"));
        QCOMPARE(sent.value("device_id").toString(), QStringLiteral("machine-1"));
        QCOMPARE(sent.value("platform").toString(), QStringLiteral("windows"));
        QCOMPARE(sent.value("manufacturer").toString(), QString());
        // The answer's credentials are now the client's.
        QCOMPARE(f.client().requiredDeviceId(), QStringLiteral("dev-new"));
        QCOMPARE(f.secure().values.value("kavandor_auth_token"), QStringLiteral("key-new"));
        QCOMPARE(f.secure().values.value("kavandor_refresh_token"), QStringLiteral("ref-new"));
    }

    void registerDeviceStoresOnlyWhatTheAnswerHolds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no api_key keeps the tokens")
            << 200 << QByteArray(R"({"device_id":"dev-2"})") << "dev-2"
            << "tok-A" << false;
        QTest::newRow("empty answer stores nothing") << 204 << QByteArray() << "dev-1"
                                                     << "tok-A" << false;
        QTest::newRow("202 is a success too")
            << 202 << QByteArray(R"({"device_id":"dev-3","api_key":"k3"})") << "dev-3"
            << "k3" << false;
        QTest::newRow("failure stores nothing")
            << 400 << QByteArray(R"({"device_id":"dev-4","api_key":"k4"})") << "dev-1"
            << "tok-A" << true;
    }
    void registerDeviceStoresOnlyWhatTheAnswerHolds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, deviceId);
        QFETCH(QString, token);
        QFETCH(bool, fails);

        EndpointFixture f;
        f.backend().on("POST", QStringLiteral("/api/v1/auth/device"),
                       answer.isEmpty() ? FakeResponse::empty(status) : rawJson(answer, status));
        const EndpointCall registration = call(&KavandorApiClient::registerDevice, QJsonObject{});
        if (fails) {
            const auto error = f.apiError(registration);
            QVERIFY(error);
            QCOMPARE(error->statusCode(), std::optional<int>(status));
        } else {
            QCOMPARE(f.run(registration), answer.isEmpty() ? QJsonValue(QJsonObject{}) : parseJson(answer));
        }
        QCOMPARE(f.client().requiredDeviceId(), deviceId);
        QCOMPARE(f.secure().values.value("kavandor_auth_token"), token);
    }

    void registerDevicePostsWithoutACollectedId()
    {
        EndpointFixture f;
        f.client().setDeviceInfoProvider([] { return DeviceInfo{}; });
        f.backend().on("POST", QStringLiteral("/api/v1/auth/device"), rawJson(R"({"device_id":"dev-5"})"));
        f.run(call(&KavandorApiClient::registerDevice, QJsonObject{}));
        QCOMPARE(f.backend().count("POST", QStringLiteral("/api/v1/auth/device")), 1);
        QCOMPARE(f.client().requiredDeviceId(), QStringLiteral("dev-5"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceEndpoints)
#include "tst_device_endpoints.moc"
