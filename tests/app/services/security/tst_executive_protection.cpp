// The executive impersonation engine: its expressions behave as ECMAScript ones, the look-alike and
// look-alike-character tests, the scoring of whole messages, the stored VIPs, and the provider's alert
// list.
#include "core/preference_store.h"
#include "providers/executive_protection_provider.h"
#include "services/security/executive_protection_service.h"
#include "utils/ecma_regex.h"

#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kav::app;
using kav::test::await;

namespace {

ExecutiveProfile vip(const QString &id, const QString &name, const QString &email, bool highValue = false,
                     std::optional<QString> title = std::nullopt)
{
    ExecutiveProfile profile;
    profile.id = id;
    profile.name = name;
    profile.email = email;
    profile.title = title;
    profile.isHighValue = highValue;
    profile.addedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    return profile;
}

QStringList types(const ImpersonationResult &result)
{
    QStringList out;
    for (const auto &indicator : result.indicators)
        out << indicator.type;
    return out;
}

} // namespace

class TestExecutiveProtection : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;

    std::unique_ptr<ExecutiveProtectionService> engine(const QList<ExecutiveProfile> &vips = {})
    {
        auto service = std::make_unique<ExecutiveProtectionService>();
        await(service->initialize());
        for (const auto &profile : vips)
            await(service->addExecutive(profile));
        return service;
    }

private Q_SLOTS:
    void init()
    {
        prefs = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.json")));
        prefs->clear();
        PreferenceStore::setInstance(prefs.get());
    }
    void cleanup()
    {
        PreferenceStore::setInstance(nullptr);
        prefs.reset();
    }

    void ecmaExpressions_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("word boundary") << R"(\b(ach)\b)"
                                       << "reach out" << false;
        QTest::newRow("word boundary hit") << R"(\b(ach)\b)"
                                           << "an ACH transfer" << true;
        QTest::newRow("boundary beside non-ascii letter") << R"(\b(po)\b)"
                                                          << "épo" << true;
        QTest::newRow("ascii digits only") << R"(\$[\d,]+)"
                                           << "$٣٤" << false;
        QTest::newRow("dollar amount") << R"(\$[\d,]+(\.\d{2})?)"
                                       << "pay $5,000.00 now" << true;
        QTest::newRow("space class takes no-break space")
            << R"(\b\d{1,3}(,\d{3})*(\.\d{2})?\s*(usd|dollars|euros|gbp)\b)"
            << QString::fromUtf8("5,000\u00a0Dollars") << true;
        QTest::newRow("space class takes line separator")
            << R"(a\sb)" << QString::fromUtf8("a\u2028b") << true;
        QTest::newRow("case-insensitive") << R"(\b(urgent)\b)"
                                          << "URGENT" << true;
        QTest::newRow("long s is not s") << R"(\b(ssn)\b)" << QString::fromUtf8("\u017f\u017fn") << false;
        QTest::newRow("kelvin sign is not k") << R"(\b(keep)\b)" << QString::fromUtf8("\u212aeep") << false;
        QTest::newRow("optional apostrophe") << R"(\b(don'?t delay)\b)"
                                             << "Dont delay" << true;
    }
    void ecmaExpressions()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(EcmaRegex(pattern).matches(text), matches);
    }

    void nameVariations()
    {
        QCOMPARE(vip("1", "John Smith", "j@corp.test").allNameVariations(),
                 QStringList({"john smith", "j. smith", "john s.", "smith, john"}));
    }

    void lookalikeDomains_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("lookalike");
        QTest::newRow("swapped letters") << "corp.tset" << true;
        QTest::newRow("digit for letter") << "c0rp.test" << true;
        QTest::newRow("subdomain") << "mail.corp.test" << true;
        QTest::newRow("suffix added") << "corp.test.net" << true;
        QTest::newRow("prefix dash") << "corp-pay.test" << true;
        QTest::newRow("itself") << "corp.test" << false;
        QTest::newRow("unrelated") << "example.org" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lookalikeDomains()
    {
        QFETCH(QString, domain);
        QFETCH(bool, lookalike);
        QCOMPARE(ExecutiveProtectionService::isLookalikeDomain(domain, QStringLiteral("corp.test")),
                 lookalike);
    }

    void homoglyphs_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("finding");
        QTest::newRow("plain letters") << "a@mail.corp.test"
                                       << "";
        QTest::newRow("digit for o") << "a@c0rp.test"
                                     << "Character \"0\" may be impersonating \"o\"";
        QTest::newRow("digit of own domain") << "a@corp1.test"
                                             << "";
        QTest::newRow("cyrillic o") << QString::fromUtf8("a@c\u043erp.test")
                                    << QString::fromUtf8("Character \"\u043e\" may be impersonating \"o\"");
        QTest::newRow("accented letter") << QString::fromUtf8("a@corp\u00e9.test")
                                         << QString::fromUtf8("Domain contains non-ASCII character: \u00e9");
        QTest::newRow("no domain") << "nobody"
                                   << "";
    }
    void homoglyphs()
    {
        QFETCH(QString, email);
        QFETCH(QString, finding);
        auto service = engine({vip("1", "Ann Lee", "ann@corp1.test")});
        QCOMPARE(service->detectHomoglyphAttack(email).value_or(QString()), finding);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("senderName");
        QTest::addColumn<QString>("senderEmail");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("indicators");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("riskLevel");
        QTest::addColumn<int>("attackType");
        QTest::newRow("legitimate") << "John Smith"
                                    << "john@corp.test"
                                    << "Lunch"
                                    << "See you at noon" << QStringList{"high_value_target"} << 0.1 << "safe"
                                    << int(ImpersonationType::unknown);
        QTest::newRow("one urgency pattern thrice")
            << "Pat"
            << "pat@other.test"
            << ""
            << "urgent urgent urgent" << QStringList{"urgency_language"} << 0.05 << "safe"
            << int(ImpersonationType::unknown);
        QTest::newRow("ceo wire from foreign domain")
            << "John"
            << "john@gmail.test"
            << "Wire transfer"
            << "Urgent: approve the payment, keep it quiet"
            << QStringList{"domain_mismatch", "urgency_language", "payment_request", "secrecy_request",
                           "high_value_target"}
            << 0.4 + 0.05 + 0.16 + 0.1 + 0.1 << "critical" << int(ImpersonationType::ceoFraud);
        QTest::newRow("gift cards win over tax forms")
            << "Pat"
            << "pat@other.test"
            << ""
            << "buy gift card codes, send tax forms and a wire transfer"
            << QStringList{"payment_request", "data_request", "gift_card_request"} << 0.08 + 0.1 + 0.35
            << "medium" << int(ImpersonationType::giftCardScam);
        QTest::newRow("w-2 in the body") << "Pat"
                                         << "pat@other.test"
                                         << ""
                                         << "send me the W-2 forms" << QStringList{"data_request"} << 0.2
                                         << "low" << int(ImpersonationType::w2Scam);
        QTest::newRow("w-2 only in the subject")
            << "Pat"
            << "pat@other.test"
            << "send me the W-2 forms"
            << "thanks" << QStringList{"data_request"} << 0.2 << "low" << int(ImpersonationType::dataTheft);
        QTest::newRow("look-alike domain") << "Pat"
                                           << "pat@c0rp.test"
                                           << ""
                                           << "" << QStringList{"lookalike_domain", "homoglyph_attack"}
                                           << 0.75 << "high" << int(ImpersonationType::unknown);
        QTest::newRow("empty sender name matches nobody")
            << "  "
            << "x@corp.test"
            << ""
            << "" << QStringList() << 0.0 << "safe" << int(ImpersonationType::unknown);
    }
    void messages()
    {
        QFETCH(QString, senderName);
        QFETCH(QString, senderEmail);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QStringList, indicators);
        QFETCH(double, confidence);
        QFETCH(QString, riskLevel);
        QFETCH(int, attackType);
        auto service = engine({vip("1", "John Smith", "john@corp.test", true)});
        const auto result = service->analyzeMessage({senderName, senderEmail, subject, body});
        QCOMPARE(types(result), indicators);
        QVERIFY2(qAbs(result.confidence - std::min(confidence, 1.0)) < 1e-9,
                 qPrintable(QString::number(result.confidence)));
        QCOMPARE(result.riskLevel, riskLevel);
        QCOMPARE(int(result.attackType), attackType);
        QCOMPARE(result.isImpersonation, result.confidence >= 0.5);
    }

    void mismatchEvidenceAndHighValueTitle()
    {
        ExecutiveProfile ceo = vip("1", "John Smith", "john@corp.test", true);
        ceo.knownEmailDomains = {QStringLiteral("Corp.Example")};
        auto service = engine({ceo});
        const auto result = service->analyzeMessage({"Smith, John", "john@evil.test", "", ""});
        QCOMPARE(result.indicators.first().evidence,
                 std::optional<QString>("Expected: corp.example, corp.test, Got: evil.test"));
        QCOMPARE(result.indicators.last().description,
                 QStringLiteral("Impersonating high-value executive (C-level)"));
        QVERIFY(result.executive);
        QCOMPARE(result.executive->id, QStringLiteral("1"));
        // A known domain of the VIP is no mismatch.
        QVERIFY(!types(service->analyzeMessage({"Dr. John Smith", "john@corp.example", "", ""}))
                     .contains(QStringLiteral("domain_mismatch")));
    }

    void storedVips()
    {
        {
            auto service = engine(
                {vip("1", "Ann Lee", "ann@corp.test"), vip("2", "Bo Park", "bo@corp.test", true, "CFO")});
            await(service->removeExecutive(QStringLiteral("1")));
            QCOMPARE(service->getStatistics().value("corporate_domains").toInt(), 1);
        }
        const QJsonArray stored =
            QJsonDocument::fromJson(prefs->getString(ExecutiveProtectionService::StoreKey)->toUtf8()).array();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toObject().keys().size(), 10);
        auto reloaded = engine();
        QCOMPARE(reloaded->executives().size(), 1);
        QCOMPARE(reloaded->executives().first().title, std::optional<QString>("CFO"));
        QCOMPARE(reloaded->executives().first().addedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));

        for (const char *text : {"", "[]", "{}", "[1, \"x\"]", "not json"}) {
            prefs->setString(ExecutiveProtectionService::StoreKey, QString::fromUtf8(text));
            QVERIFY(engine()->executives().isEmpty());
        }
    }

    void engineRefusesMisuse()
    {
        ExecutiveProtectionService service;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, service.analyzeMessage({}));
        await(service.initialize());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, await(service.initialize()));
    }

    void providerKeepsNewestHundredAlerts()
    {
        ExecutiveProtectionProvider provider;
        await(provider.initialize());
        provider.addExecutive(vip("1", "John Smith", "john@corp.test", true));
        await(provider.initialize()); // a second start is logged and changes nothing
        QCOMPARE(provider.executives().size(), 1);
        QCOMPARE(provider.isLoading(), false);

        const auto safe = await(provider.analyzeMessage("Pat", "pat@corp.test", "", "hello"));
        QVERIFY(!safe.isImpersonation);
        for (int i = 0; i < 101; ++i)
            await(provider.analyzeMessage("John Smith", QStringLiteral("john%1@evil.test").arg(i),
                                          "gift card", "now"));
        QCoreApplication::processEvents();
        QCOMPARE(provider.alerts().size(), ExecutiveProtectionProvider::MaxAlerts);
        QCOMPARE(
            provider.alerts().first().indicators.first().evidence.value_or(QString()).contains("evil.test"),
            true);
        QCOMPARE(provider.highValueExecutives().size(), 1);
        QCOMPARE(provider.criticalAlerts().size(), provider.alerts().size());
        QCOMPARE(ExecutiveProtectionProvider::riskLevelColor("SAFE"), QRgb(0xFF4CAF50));
    }
};

QTEST_GUILESS_MAIN(TestExecutiveProtection)
#include "tst_executive_protection.moc"
