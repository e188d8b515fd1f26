#pragma once
// The permission set-up page: the detection capability and the permissions behind it, group by
// group, with a grant action for each. Built on its own PermissionManager; it checks again after
// every action and whenever the application returns to the foreground (a permission may have been
// changed in the system settings meanwhile). "Continue" closes it with true; the back control with
// nothing.
#include "permissions/permission_manager.h"

#include <QWidget>

#include <chrono>
#include <optional>

class QVBoxLayout;

namespace kav::app {

class GlassPage;

class PermissionSetupScreen : public QWidget {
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

private:
    QCoro::Task<> grantInBulk(bool essential);
    QCoro::Task<> requestSpecial(bool usageStats);
    PermissionSheets sheets();
    void refresh();
    QWidget *capabilityCard(const PermissionScanResult &result);
    QWidget *runtimeCard(Permission permission, const QString &title, const QString &subtitle,
                         const QString &icon);
    QWidget *specialCard(const QString &title, const QString &subtitle, bool held, bool usageStats);
    void buildBottomBar();

    PermissionManager m_manager;
    std::optional<PermissionScanResult> m_result;
    bool m_loading = false;
    int m_checks = 0;
    GlassPage *m_page = nullptr;
    QVBoxLayout *m_body = nullptr;
    QVBoxLayout *m_bottom = nullptr;
    bool m_refreshPending = false;
};

} // namespace kav::app
