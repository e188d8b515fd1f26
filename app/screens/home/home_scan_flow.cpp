#include "screens/home/home_scan_flow.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/layout.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/settings_provider.h"
#include "screens/home/home_screen.h"
#include "screens/scan/findings_screen.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "services/security/remediation.h"
#include "services/security/threat_detection.h"

#include <QDebug>
#include <QPointer>

#include <cmath>

namespace kav::app {

namespace {

void showHint(HomeScreen &home, const QString &text)
{
    if (Navigator *navigator = Navigator::of(&home))
        navigator->showSnackBar(text);
}

QCoro::Task<> remediateIfShown(QPointer<HomeScreen> home, QVariantMap finding)
{
    if (home)
        co_await HomeScanFlow::remediate(*home, std::move(finding));
}

} // namespace

QCoro::Task<> HomeScanFlow::startScan(HomeScreen &shell, ScanPage page)
{
    QPointer<HomeScreen> home(&shell);
    // Only a permission the check needs that exists here and is missing holds it back; one this
    // system does not have never does.
    if (!home->missingScanPermissions().isEmpty()) {
        showPermissionWarning(*home);
        co_return;
    }
    const bool deepScan = home->settings().scanSettings().deepScanEnabled();
    const bool hasRoot = home->hasRoot();
    ScanRunner runner = [deepScan, hasRoot](DeviceScanService::ProgressCallback onProgress) {
        return DeviceScanService::instance().performScan(deepScan, hasRoot, std::move(onProgress));
    };
    const std::optional<ScanResult> result = co_await page(*home, std::move(runner));
    if (!result || !home)
        co_return;

    const QDateTime now = Clock::instance().now().toLocalTime();
    const int coverage = int(std::lround(home->detectionCapability()));
    co_await home->protectionStreak().recordCheckup(now);
    if (!home)
        co_return;
    // A stage that could not run here earns the score nothing.
    co_await home->lastScanVerdict().recordScan(coverage, now, result->threats, result->ranShare());
    if (!home)
        co_return;

    home->setThreats(ThreatDetection::fromJsonList(result->threats));
    qDebug().noquote() << QStringLiteral("[Kavandor] Scan complete: %1 threats").arg(result->threats.size());

    FindingsScreen::Params params;
    params.threats = result->threats;
    params.checksRun = result->checksRun;
    params.notRun = result->notRun;
    if (!result->threats.isEmpty()) {
        const QList<QVariantMap> threats = result->threats;
        params.onFixAll = [home, threats] {
            if (home)
                startDetached(remediateAll(*home, threats), "HomeScanFlow.remediateAll");
        };
    }
    params.onFix = [home](QVariantMap finding) { return remediateIfShown(home, std::move(finding)); };
    co_await showAppSheet(home, new FindingsScreen(std::move(params)), kFullScreenSheetHeightFactor,
                          QStringLiteral("findings"));
}

QCoro::Task<std::optional<ScanResult>> HomeScanFlow::scanWithoutPage(HomeScreen &shell, ScanRunner runner)
{
    QPointer<HomeScreen> home(&shell);
    int checksRun = 0;
    QStringList notRun;
    try {
        QList<QVariantMap> threats =
            co_await runner([&checksRun, &notRun](const DeviceScanProgress &progress) {
                if (!progress.done)
                    return;
                checksRun = progress.stageIndex + 1;
                // Without a page nothing else tells the user which stages were skipped.
                if (progress.unavailableReason)
                    notRun << progress.stageName;
            });
        co_return ScanResult{std::move(threats), checksRun, std::move(notRun)};
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        qDebug().noquote() << "[Kavandor] Scan failed: " + text;
        if (home)
            showHint(*home, text);
    }
    co_return std::nullopt;
}

QCoro::Task<> HomeScanFlow::remediate(HomeScreen &shell, QVariantMap finding)
{
    QPointer<HomeScreen> home(&shell);
    Remediation remediation;
    const bool fixed = co_await remediation.fix(finding);
    if (!fixed && home)
        showHint(*home, Remediation::hintFor(Remediation::kindFor(finding)));
}

QCoro::Task<> HomeScanFlow::remediateAll(HomeScreen &shell, QList<QVariantMap> findings)
{
    QPointer<HomeScreen> home(&shell);
    Remediation remediation;
    std::optional<RemediationKind> firstUnresolved;
    for (const QVariantMap &finding : sortedBySeverity(findings)) {
        const bool fixed = co_await remediation.fix(finding);
        if (!fixed && !firstUnresolved)
            firstUnresolved = Remediation::kindFor(finding);
    }
    if (firstUnresolved && home)
        showHint(*home, Remediation::hintFor(*firstUnresolved));
}

QString HomeScanFlow::permissionWarningText(double coverage)
{
    return QStringLiteral(
               "Kavandor can check your device more thoroughly with a few extra permissions. Current "
               "coverage: %1%.\n\nSet them up now?")
        .arg(std::lround(coverage));
}

void HomeScanFlow::showPermissionWarning(HomeScreen &shell)
{
    auto *body = new BrandTextLabel;
    body->setStyleFunction([] {
        TextStyle style = textStyle(TextRole::body, Ink::muted);
        style.lineHeight = 1.45;
        return style;
    });
    body->setPlainText(permissionWarningText(shell.detectionCapability()));
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("permissionWarningText"));
    SheetPanelArgs args;
    args.title = QStringLiteral("Enable deeper scanning");
    args.body = body;
    args.primaryLabel = QStringLiteral("Set up permissions");
    QPointer<HomeScreen> home(&shell);
    args.onPrimary = [home] {
        if (home)
            startDetached(home->navigateToPermissionSetup(), "HomeScreen.permissionSetup");
    };
    args.secondaryLabel = QStringLiteral("Not now");
    auto *panel = new SheetPanel(std::move(args));
    panel->setObjectName(QStringLiteral("permissionWarningSheet"));
    startDetached(
        [](QPointer<HomeScreen> context, QWidget *content) -> QCoro::Task<> {
            if (context)
                co_await showAppSheet(context, content);
        }(home, panel),
        "HomeScanFlow.showPermissionWarning");
}

} // namespace kav::app
