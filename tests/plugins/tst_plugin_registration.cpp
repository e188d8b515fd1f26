#include "plugin_registrant.h"

#include <QTest>

class TestPluginRegistration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersTheTwelvePluginsInTheirFixedOrder()
    {
        const QStringList expected = {
            QStringLiteral("DeepLinksPlugin"),     QStringLiteral("AudioPlaybackPlugin"),
            QStringLiteral("ConnectivityPlugin"),  QStringLiteral("CloudCorePlugin"),
            QStringLiteral("SecureStoragePlugin"), QStringLiteral("GeolocationPlugin"),
            QStringLiteral("LocalAuthPlugin"),     QStringLiteral("PasskeysPlugin"),
            QStringLiteral("PermissionsPlugin"),   QStringLiteral("SimInfoPlugin"),
            QStringLiteral("UrlLauncherPlugin"),   QStringLiteral("NetworkInfoPlugin"),
        };
        QCOMPARE(kav::host::RegisteredPluginNames(), expected);
    }
};

QTEST_GUILESS_MAIN(TestPluginRegistration)
#include "tst_plugin_registration.moc"
