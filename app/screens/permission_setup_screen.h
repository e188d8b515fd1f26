#pragma once
// The permission set-up page: the detection capability and the permissions behind it, group by
// group, with a grant action for each. Built on its own PermissionManager; it checks again after
// every action and whenever the application returns to the foreground (a permission may have been
// changed in the system settings meanwhile). "Continue" closes it with true; the back control with
// nothing.
#include "permissions/permission_manager.h"
#include "presentation/kit/feature_screen.h"

#include <chrono>
#include <optional>

namespace kav::app {

class PermissionSetupScreen : public FeatureScreen {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettingsReturnDelay{2000};

    explicit PermissionSetupScreen(PermissionService service = PermissionService::platform(),
                                   QWidget *parent = nullptr);

    // Runs one check and shows its result.
    QCoro::Task<> checkPermissions();
    QCoro::Task<> requestPermission(Permission permission, QString name);
    QCoro::Task<> grantEssential();
    QCoro::Task<> grantAllRemaining();

    const std::optional<PermissionScanResult> &result() const { return m_result; }
    bool isLoading() const { return m_loading; }
    int checksRun() const { return m_checks; }

protected:
    void render() override;

private:
    QCoro::Task<> grantInBulk(bool essential);
    QCoro::Task<> requestSpecial(bool usageStats);
    PermissionSheets sheets();
    QWidget *capabilityCard(const PermissionScanResult &result);
    QWidget *runtimeCard(Permission permission, const QString &title, const QString &subtitle,
                         const QString &icon);
    QWidget *specialCard(const QString &title, const QString &subtitle, bool held, bool usageStats);
    void renderBottomBar();

    PermissionManager m_manager;
    std::optional<PermissionScanResult> m_result;
    std::optional<QString> m_error;
    bool m_loading = false;
    int m_checks = 0;
    QWidget *m_bottom = nullptr;
};

} // namespace kav::app
