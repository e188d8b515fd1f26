#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "screens/trust/device_capabilities_screen.h"
#include "screens/trust/privacy_explainer_screen.h"

#include <QLabel>
#include <QTest>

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

    void summaryMatchesTheCards()
    {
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

        QStringList counts;
        for (const QString &name :
             {QStringLiteral("Available"), QStringLiteral("Limited"), QStringLiteral("Not available")})
            counts << screen.findChild<QWidget *>(QStringLiteral("statChip_") + name)
                          ->findChild<QLabel *>(QStringLiteral("statCount"))
                          ->text();
        QCOMPARE(counts, (QStringList{"4", "2", "1"}));
        QCOMPARE(counts[0].toInt() + counts[1].toInt() + counts[2].toInt(), rows.size());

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
};

QTEST_MAIN(TestTrustScreens)
#include "tst_trust_screens.moc"
