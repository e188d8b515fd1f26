#include "providers/provider_registry.h"
#include "root/app_providers.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kav::app;

namespace {

QStringList g_log;

class Holder : public QObject {
    Q_OBJECT
public:
    explicit Holder(const char *name) : m_name(QString::fromLatin1(name))
    {
        g_log << QStringLiteral("make ") + m_name;
    }
    ~Holder() override { g_log << QStringLiteral("drop ") + m_name; }
    QCoro::Task<> init()
    {
        g_log << QStringLiteral("init ") + m_name;
        co_return;
    }
    void poke() { Q_EMIT changed(); }
Q_SIGNALS:
    void changed();

private:
    QString m_name;
};

class First : public Holder {
    Q_OBJECT
public:
    First() : Holder("first") {}
};
class Eager : public Holder {
    Q_OBJECT
public:
    Eager() : Holder("eager") {}
};
class Lazy : public Holder {
    Q_OBJECT
public:
    Lazy() : Holder("lazy") {}
};
class Last : public Holder {
    Q_OBJECT
public:
    Last() : Holder("last") {}
};
class Unregistered : public QObject {
    Q_OBJECT
};

void registerAll(ProviderRegistry &registry)
{
    using R = ProviderRegistry;
    registry.add<First>(R::constructThenStart<First>(&First::init, "First.init"));
    registry.add<Eager>(R::constructThenStart<Eager>(&Eager::init, "Eager.init"), true);
    registry.add<Lazy>(R::construct<Lazy>());
    registry.add<Last>(R::construct<Last>(), true);
}

} // namespace

class TestProviderRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { g_log.clear(); }

    void eagerAtStartLazyOnLookup()
    {
        auto registry = std::make_unique<ProviderRegistry>();
        registerAll(*registry);
        QCOMPARE(g_log, QStringList{});
        QCOMPARE(registry->eagerTypeNames().size(), 2);
        QVERIFY(registry->eagerTypeNames().first().endsWith(QLatin1String("Eager")));
        QVERIFY(registry->eagerTypeNames().last().endsWith(QLatin1String("Last")));

        registry->createEager();
        QCOMPARE(g_log, (QStringList{"make eager", "init eager", "make last"}));
        QVERIFY(registry->find<Eager>());
        QVERIFY(!registry->find<Lazy>());
        QVERIFY(!registry->find<First>());

        Lazy &lazy = registry->get<Lazy>();
        QCOMPARE(&registry->get<Lazy>(), &lazy); // one instance per type
        QCOMPARE(registry->find<Lazy>(), &lazy);
        registry->get<First>();
        QCOMPARE(g_log.mid(3), (QStringList{"make lazy", "make first", "init first"}));

        // Destroyed from the last entry to the first, whatever the order they were made in.
        g_log.clear();
        registry.reset();
        QCOMPARE(g_log, (QStringList{"drop last", "drop lazy", "drop eager", "drop first"}));
    }

    void unknownTypeAndDuplicateEntryAreRefused()
    {
        ProviderRegistry registry;
        registerAll(registry);
        QVERIFY_THROWS_EXCEPTION(UnknownProviderError, registry.get<Unregistered>());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.add<Lazy>(ProviderRegistry::construct<Lazy>()));
        QVERIFY(!registry.contains<Unregistered>());
        QCOMPARE(registry.entryCount(), 4);
    }

    void passesNotificationsOn()
    {
        ProviderRegistry registry;
        registerAll(registry);
        QSignalSpy created(&registry, &ProviderRegistry::providerCreated);
        QSignalSpy changed(&registry, &ProviderRegistry::providerChanged);
        Lazy &lazy = registry.get<Lazy>();
        QCOMPARE(created.count(), 1);
        lazy.poke();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QObject *>(), &lazy);
    }

    // The application's holders, outermost first; none of this build's is created eagerly. A holder
    // that joins takes its place here.
    void appHoldersInOrder()
    {
        ProviderRegistry registry;
        registerAppProviders(registry);
        QStringList names = registry.entryTypeNames();
        names.replaceInStrings(QStringLiteral("kav::app::"), QString());
        QCOMPARE(names, (QStringList{"QrProvider",
                                     "SmsProvider",
                                     "UrlProvider",
                                     "AppSecurityProvider",
                                     "NetworkProvider",
                                     "SettingsProvider",
                                     "ProtectionStreakController",
                                     "LastScanVerdictController",
                                     "ExecutiveProtectionProvider",
                                     "SupplyChainProvider",
                                     "NetworkFirewallProvider",
                                     "RogueAPProvider",
                                     "DesktopSecurityProvider",
                                     "HostFirewallProvider",
                                     "CodeSigningProvider",
                                     "DeviceSecurityProvider",
                                     "DashboardProvider",
                                     "ForensicsProvider",
                                     "ScamDetectionProvider",
                                     "ThreatHuntingProvider",
                                     "DigitalFootprintProvider",
                                     "SocialMediaProvider",
                                     "PrivacyProvider",
                                     "AccountProvider",
                                     "DarkWebProvider",
                                     "IdentityProtectionProvider",
                                     "MitreProvider",
                                     "EnterprisePolicyProvider"}));
        // The device agent starts and the account restores a stored sign-in at start.
        QCOMPARE(registry.eagerTypeNames(), (QStringList{QStringLiteral("kav::app::DeviceSecurityProvider"),
                                                         QStringLiteral("kav::app::AccountProvider")}));
        QVERIFY(registry.createdTypeNames().isEmpty()); // registering creates nothing
    }

    void foundFromBelowItsOwner()
    {
        ProviderRegistry registry;
        QObject owner;
        QObject child(&owner);
        QObject grandChild(&child);
        QObject stranger;
        registry.attachTo(&owner);
        QCOMPARE(ProviderRegistry::of(&grandChild), &registry);
        QCOMPARE(ProviderRegistry::of(&owner), &registry);
        QCOMPARE(ProviderRegistry::of(&stranger), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestProviderRegistry)
#include "tst_provider_registry.moc"
