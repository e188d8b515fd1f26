// What the two scan pages make of a device scan's progress reports: percentages, counts, labels, the
// rows of the privacy check and their queued line, and the texts of the outcome.
#include "services/security/scan_progress_views.h"

#include <QTest>

using namespace kav::app;

namespace {

const QStringList kNativeStages{QStringLiteral("Network connections"), QStringLiteral("Running processes"),
                                QStringLiteral("File system"), QStringLiteral("App databases"),
                                QStringLiteral("Memory")};

DeviceScanProgress report(int index, int count, const QString &name, bool done, int threats = 0,
                          std::optional<QString> unavailable = std::nullopt)
{
    DeviceScanProgress progress;
    progress.stageIndex = index;
    progress.stageCount = count;
    progress.stageName = name;
    progress.done = done;
    progress.threatsSoFar = threats;
    progress.unavailableReason = std::move(unavailable);
    return progress;
}

// The reports of a scan on a host with no native handler: the native stages and the app malware scan
// end unavailable, the detection modules run clean.
template<typename View> void feedHostWithoutHandler(View &view)
{
    const QStringList stages = PrivacyCheckView::initialStages();
    for (int i = 0; i < stages.size(); ++i) {
        const QString &name = stages.at(i);
        const bool unavailable = kNativeStages.contains(name) || name == QLatin1String("App malware scan");
        view.onProgress(report(i, int(stages.size()), name, false));
        view.onProgress(report(i, int(stages.size()), name, true, 0,
                               unavailable
                                   ? std::optional<QString>(QStringLiteral("unavailable on this build"))
                                   : std::nullopt));
    }
}

} // namespace

class TestScanProgressViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void percentages_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("scanning");
        QTest::addColumn<QString>("privacy");
        QTest::newRow("none") << 0 << 11 << "0%"
                              << "0%";
        QTest::newRow("ten of eleven") << 10 << 11 << "90%"
                                       << "91%";
        QTest::newRow("one of eight") << 1 << 8 << "12%"
                                      << "13%"; // 12.5 rounds half upwards
        QTest::newRow("all") << 11 << 11 << "100%"
                             << "100%";
    }

    void percentages()
    {
        QFETCH(int, done);
        QFETCH(int, count);
        ScanningView scanning;
        PrivacyCheckView privacy;
        for (int i = 0; i < done; ++i) {
            const QString name = QStringLiteral("Stage %1").arg(i);
            for (bool end : {false, true}) {
                scanning.onProgress(report(i, count, name, end));
                privacy.onProgress(report(i, count, name, end));
            }
        }
        QTEST(scanning.percentText(), "scanning");
        QTEST(privacy.percentText(), "privacy");
    }

    void hostWithoutHandlerEndsWithTheUnavailableStagesListed()
    {
        ScanningView scanning;
        feedHostWithoutHandler(scanning);
        scanning.complete({});
        QCOMPARE(scanning.title(), QStringLiteral("Scan Complete"));
        QCOMPARE(scanning.percentText(), QStringLiteral("100%"));
        QCOMPARE(scanning.completeLine(), QStringLiteral("No threats found in the checks we ran"));
        QCOMPARE(scanning.unavailableStagesLine(),
                 QStringLiteral(
                     "Some checks aren't available on this device:\nInspecting network connections, "
                     "Checking active apps, Scanning files, Checking app data, Inspecting device memory, "
                     "App malware scan"));
        QCOMPARE(scanning.result().checksRun, 11);
        // The results sheet after the page names the skipped stages by their own names.
        const QStringList notRun{
            "Network connections", "Running processes", "File system", "App databases", "Memory",
            "App malware scan"};
        QCOMPARE(scanning.result().notRun, notRun);

        PrivacyCheckView privacy;
        feedHostWithoutHandler(privacy);
        privacy.complete({});
        QCOMPARE(privacy.rows().size(), 11);
        int unavailable = 0;
        for (const PrivacyCheckView::Row &row : privacy.rows()) {
            unavailable += row.state == PrivacyCheckView::RowState::unavailable ? 1 : 0;
            QCOMPARE(row.found, 0);
        }
        QCOMPARE(unavailable, 6);
        QCOMPARE(privacy.rows().last().label, QStringLiteral("Scanning your apps for malware"));
        QCOMPARE(privacy.percentText(), QStringLiteral("100%"));
        QCOMPARE(privacy.result().checksRun, 11);
        QCOMPARE(privacy.result().notRun, notRun);
        QCOMPARE(privacy.queuedText(), QString());
    }

    void cleanScanAndThreatWording()
    {
        ScanningView clean;
        clean.onProgress(report(0, 1, QStringLiteral("Memory"), false));
        clean.onProgress(report(0, 1, QStringLiteral("Memory"), true));
        clean.complete({});
        QCOMPARE(clean.completeLine(), QStringLiteral("You're protected \u2014 no threats found"));
        QCOMPARE(clean.unavailableStagesLine(), QString());

        ScanningView one;
        one.onProgress(report(0, 2, QStringLiteral("Memory"), true, 1));
        QCOMPARE(one.foundSoFarText(), QStringLiteral("1 threat found so far"));
        one.onProgress(report(1, 2, QStringLiteral("Memory"), true, 2));
        QCOMPARE(one.foundSoFarText(), QStringLiteral("2 threats found so far"));
        QCOMPARE(one.stagesText(), QStringLiteral("2 of 2 scan stages completed"));
        one.complete({QVariantMap{{QStringLiteral("type"), QStringLiteral("x")}}});
        QCOMPARE(one.completeLine(), QStringLiteral("1 threat found"));
    }

    void fiveStageRunnerQueuesTheRest()
    {
        PrivacyCheckView view;
        view.onProgress(report(0, 5, QStringLiteral("Memory"), false));
        QCOMPARE(view.rows().size(), 1);
        QCOMPARE(view.queuedText(), QStringLiteral("4 more checks queued"));
        view.onProgress(report(0, 5, QStringLiteral("Memory"), true));
        for (int i = 1; i < 4; ++i)
            view.onProgress(report(i, 5, QStringLiteral("custom stage %1").arg(i), false));
        QCOMPARE(view.queuedText(), QStringLiteral("1 more check queued"));
        view.complete({});
        QCOMPARE(view.queuedCount(), 0);
    }

    void elevenRenamedStagesKeepWaitingRowsUntilTheEnd()
    {
        PrivacyCheckView view;
        view.onProgress(report(0, 11, QStringLiteral("other one"), false));
        QCOMPARE(view.rows().size(), 12);
        QCOMPARE(view.queuedCount(), 0);
        view.complete({});
        QCOMPARE(view.rows().size(), 1);
        QCOMPARE(view.rows().first().label, QStringLiteral("Other One"));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("table") << "App malware scan"
                               << "Scanning your apps for malware";
        QTest::newRow("lower-case words") << "  deep  inspection "
                                          << "Deep  Inspection";
        QTest::newRow("blank") << "   "
                               << "Device check";
    }

    void labels()
    {
        QFETCH(QString, name);
        QTEST(PrivacyCheckView::friendlyLabel(name), "label");
    }

    void foundChipCountsWhatTheStageAdded()
    {
        PrivacyCheckView view;
        view.onProgress(report(0, 11, QStringLiteral("Network connections"), false, 2));
        view.onProgress(report(0, 11, QStringLiteral("Network connections"), true, 3));
        view.onProgress(report(1, 11, QStringLiteral("Running processes"), true, 5)); // no start report
        view.onProgress(report(2, 11, QStringLiteral("File system"), false, 5));
        view.onProgress(report(2, 11, QStringLiteral("File system"), true, 5));
        QCOMPARE(view.rows().at(0).found, 1);
        QCOMPARE(view.rows().at(1).found, 0);
        QCOMPARE(view.rows().at(2).found, 0);
        QCOMPARE(view.doneText(), QStringLiteral("3 of 11 checks done"));
        QCOMPARE(view.foundSoFarText(), QStringLiteral("5 found so far"));
    }

    void failureMessages()
    {
        const QString unavailable = scanFailedMessage(
            std::make_exception_ptr(DeviceScanUnavailableException(QStringLiteral("ignored"))));
        QCOMPARE(unavailable,
                 QStringLiteral("Device scan engine is not available on this build: no scan stage could "
                                "run (native channel \"com.kav.andor/system\" is not registered and the "
                                "detection modules failed)."));
        QCOMPARE(scanFailedMessage(std::make_exception_ptr(std::runtime_error("boom"))),
                 QStringLiteral("Scan failed: boom"));
        ScanningView view;
        view.fail(unavailable);
        QCOMPARE(view.title(), QStringLiteral("Scan Unavailable"));
    }
};

QTEST_GUILESS_MAIN(TestScanProgressViews)
#include "tst_scan_progress_views.moc"
