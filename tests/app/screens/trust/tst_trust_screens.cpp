#include "core/preference_store.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "screens/trust/device_capabilities_screen.h"
#include "screens/trust/privacy_explainer_screen.h"
#include "support/fake_tools.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;

namespace {

QStringList texts(const QWidget &screen)
{
    QStringList all;
    for (const BrandTextLabel *label : screen.findChildren<BrandTextLabel *>())
        all << label->plainText();
    return all;
}

QColor inkOf(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class TestTrustScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { AppColors::setUiBrightness(Brightness::Dark); }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_store = std::make_unique<PreferenceStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_store.get());
    }
    void cleanupTestCase() { PreferenceStore::setInstance(nullptr); }

    // The firewall row follows whether the firewall's tools are on this system: without them it is not
    // available, with the firewall's own reason, and the counts follow.
    void summaryMatchesTheCards_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<QString>("firewallStatus");
        QTest::addColumn<QString>("firewallDetail");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("firewall tools missing")
            << false << "Not available"
            << "netsh and powershell were not found on this system." << QStringList{"3", "2", "2"};
        QTest::newRow("firewall tools there") << true << "Available"
                                              << "netsh on Windows" << QStringList{"4", "2", "1"};
    }
    void summaryMatchesTheCards()
    {
        QFETCH(bool, tools);
        QFETCH(QString, firewallStatus);
        QFETCH(QString, firewallDetail);
        QFETCH(QStringList, counts);
        // A search path of the fake tools alone, so the host's own tools do not count.
        kav::test::FakeTools fake;
        const QByteArray path = qgetenv("PATH");
        const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
        qputenv("PATH", QFile::encodeName(fake.dir()));
        if (tools) {
            fake.add(QStringLiteral("netsh"), {});
            fake.add(QStringLiteral("powershell"), {});
        }
        DeviceCapabilitiesScreen screen;
        QCOMPARE(screen.findChild<GlassPage *>()->title(), QStringLiteral("What Kavandor can do"));
        const auto rows = DeviceCapabilitiesScreen::rows();
        QStringList ids;
        for (const auto &row : rows) {
            ids << row.id;
            QVERIFY2(screen.findChild<QWidget *>(QStringLiteral("capability_") + row.id), qPrintable(row.id));
        }
        QCOMPARE(ids, (QStringList{"spyware", "stalkerware", "scam", "vpn_proxy", "secure_call", "dark_web",
                                   "firewall"}));

        QStringList shown;
        for (const QString &name :
             {QStringLiteral("Available"), QStringLiteral("Limited"), QStringLiteral("Not available")})
            shown << screen.findChild<QWidget *>(QStringLiteral("statChip_") + name)
                         ->findChild<QLabel *>(QStringLiteral("statCount"))
                         ->text();
        QCOMPARE(shown, counts);
        QCOMPARE(shown[0].toInt() + shown[1].toInt() + shown[2].toInt(), rows.size());
        auto *firewall = screen.findChild<QWidget *>(QStringLiteral("capability_firewall"));
        QCOMPARE(firewall->findChild<QLabel *>(QStringLiteral("statusText"))->text(), firewallStatus);
        QVERIFY2(texts(*firewall).join(u'\n').contains(firewallDetail),
                 qPrintable(texts(*firewall).join(u'\n')));
        QCOMPARE(texts(*firewall).join(u'\n').contains(QStringLiteral("iptables")), tools);

#if defined(Q_OS_LINUX)
        // Eyebrow in capitals, the footer with the name as written: the system it runs on, everywhere.
        QCOMPARE(screen.findChild<QLabel *>(QStringLiteral("capabilitiesEyebrow"))->text(),
                 QStringLiteral("ON YOUR LINUX PC"));
        QVERIFY(screen.findChild<QLabel *>(QStringLiteral("honestyText"))
                    ->text()
                    .contains(QStringLiteral(
                        "not available on your Linux PC, that's the operating system telling the truth")));
        for (const auto &row : rows)
            QVERIFY2(!row.detail.contains(QStringLiteral("Windows PC")), qPrintable(row.id));
        QVERIFY(rows.at(0).detail.endsWith(QStringLiteral("on this Linux PC.")));
#endif
    }

    void unavailableIsMutedNotAWarning_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("dark") << Brightness::Dark;
        QTest::newRow("light") << Brightness::Light;
    }

    void unavailableIsMutedNotAWarning()
    {
        QFETCH(Brightness, brightness);
        AppColors::setUiBrightness(brightness);
        DeviceCapabilitiesScreen screen;
        auto *secure = screen.findChild<QWidget *>(QStringLiteral("capability_secure_call"));
        auto *status = secure->findChild<QLabel *>(QStringLiteral("statusText"));
        QCOMPARE(status->text(), QStringLiteral("Not available"));
        QCOMPARE(inkOf(status), mutedInk());
        auto *scam = screen.findChild<QWidget *>(QStringLiteral("capability_scam"))
                         ->findChild<QLabel *>(QStringLiteral("statusText"));
        QCOMPARE(inkOf(scam), AppColors::accentInk());
        auto *spyware = screen.findChild<QWidget *>(QStringLiteral("capability_spyware"))
                            ->findChild<QLabel *>(QStringLiteral("statusText"));
        QCOMPARE(inkOf(spyware), AppColors::amberInk());
    }

    void textsDoNotDependOnTheTheme()
    {
        AppColors::setUiBrightness(Brightness::Dark);
        DeviceCapabilitiesScreen darkCapabilities;
        PrivacyExplainerScreen darkPrivacy;
        const QColor darkStatus = inkOf(darkCapabilities.findChild<QLabel *>(QStringLiteral("statusText")));

        AppColors::setUiBrightness(Brightness::Light);
        DeviceCapabilitiesScreen lightCapabilities;
        PrivacyExplainerScreen lightPrivacy;
        QCOMPARE(texts(lightCapabilities), texts(darkCapabilities));
        QCOMPARE(texts(lightPrivacy), texts(darkPrivacy));
        // Only the inks change, also on screens that were open during the switch.
        QVERIFY(inkOf(darkCapabilities.findChild<QLabel *>(QStringLiteral("statusText"))) != darkStatus);
    }

    void privacyExplainerCards()
    {
        PrivacyExplainerScreen screen;
        QCOMPARE(screen.findChild<GlassPage *>()->title(), QStringLiteral("Your privacy"));
        QStringList titles;
        for (const auto &card : PrivacyExplainerScreen::cards()) {
            titles << card.title;
            QVERIFY(screen.findChild<QWidget *>(QStringLiteral("trustCard_") + card.icon));
        }
        QCOMPARE(titles, (QStringList{"Everything runs on your phone",
                                      "We can't read your messages or listen to your calls", "What we keep",
                                      "Your data is yours"}));
        const QStringList shown = texts(screen);
        QVERIFY(shown.contains(QStringLiteral("Built to see less, not more")));
        QVERIFY(shown.contains(QStringLiteral(
            "Exactly how Kavandor treats your data \u2014 plainly, and without the fine print.")));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;
};

QTEST_MAIN(TestTrustScreens)
#include "tst_trust_screens.moc"
