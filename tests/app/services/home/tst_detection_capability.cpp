// The home shell's coverage estimate and its scan gate: what does not exist on this system is left
// out of the figure and never holds a scan back.
#include "services/home/detection_capability.h"

#include <QTest>

using namespace kav::app;

Q_DECLARE_METATYPE(kav::app::PermissionStatus)
Q_DECLARE_METATYPE(std::optional<kav::app::SystemAccess>)

namespace {

constexpr PermissionStatus granted = PermissionStatus::granted;
constexpr PermissionStatus denied = PermissionStatus::denied;
constexpr PermissionStatus forGood = PermissionStatus::permanentlyDenied;
constexpr PermissionStatus absent = PermissionStatus::notAvailable;

} // namespace

class TestDetectionCapability : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Points earned over the points of what exists here: 35 base, phone 5, SMS 10, location 5, access
    // 15 (root 15, shell 10) where the probe exists.
    void estimateOverWhatExistsHere_data()
    {
        QTest::addColumn<PermissionStatus>("phone");
        QTest::addColumn<PermissionStatus>("sms");
        QTest::addColumn<PermissionStatus>("location");
        QTest::addColumn<std::optional<SystemAccess>>("access");
        QTest::addColumn<double>("estimate");
        QTest::addColumn<QStringList>("missing");

        const std::optional<SystemAccess> none;
        const std::optional<SystemAccess> standard = SystemAccess{};
        const std::optional<SystemAccess> shell = SystemAccess{false, QStringLiteral("Shell")};
        const std::optional<SystemAccess> appProcess = SystemAccess{false, QStringLiteral("AppProcess")};
        const std::optional<SystemAccess> root = SystemAccess{true, QStringLiteral("Magisk")};
        const QStringList nothing;
        const QStringList phone{QStringLiteral("Phone State")};

        // Everything exists: the old scale (70 points) is now out of 70.
        QTest::newRow("all exist, all held, root")
            << granted << granted << granted << root << 100.0 << nothing;
        QTest::newRow("all exist, all held, standard")
            << granted << granted << granted << standard << 79.0 << nothing; // 55 / 70
        QTest::newRow("all exist, none held, standard")
            << denied << denied << denied << standard << 50.0 << phone; // 35 / 70
        QTest::newRow("all exist, phone refused for good")
            << forGood << granted << granted << shell << 86.0 << phone; // 60 / 70
        // This desktop: no phone state, no SMS; location and the probe only where they exist.
        QTest::newRow("desktop, nothing but the base")
            << absent << absent << absent << none << 100.0 << nothing;
        QTest::newRow("desktop, location held") << absent << absent << granted << none << 100.0 << nothing;
        QTest::newRow("desktop, location refused") << absent << absent << denied << none << 88.0 << nothing;
        QTest::newRow("desktop, probe answers standard")
            << absent << absent << absent << standard << 70.0 << nothing; // 35 / 50
        QTest::newRow("desktop, shell") << absent << absent << absent << shell << 90.0 << nothing;
        QTest::newRow("desktop, app process") << absent << absent << absent << appProcess << 90.0 << nothing;
        QTest::newRow("desktop, root, location refused")
            << absent << absent << denied << root << 91.0 << nothing; // 50 / 55
        // Phone state exists but SMS does not: the scan waits for phone state alone.
        QTest::newRow("phone refused, no SMS")
            << denied << absent << granted << none << 89.0 << phone; // 40 / 45
        QTest::newRow("phone held, SMS refused") << granted << denied << absent << none << 80.0 << nothing;
    }
    void estimateOverWhatExistsHere()
    {
        QFETCH(PermissionStatus, phone);
        QFETCH(PermissionStatus, sms);
        QFETCH(PermissionStatus, location);
        QFETCH(std::optional<SystemAccess>, access);
        QFETCH(double, estimate);
        QFETCH(QStringList, missing);
        const DetectionPermissions permissions{phone, sms, location};
        QCOMPARE(DetectionCapability::estimate(permissions, access), estimate);
        QCOMPARE(DetectionCapability::missingForScan(permissions), missing);
    }
};

QTEST_GUILESS_MAIN(TestDetectionCapability)
#include "tst_detection_capability.moc"
