#include "permissions/special_permissions_manager.h"

namespace kav::app {

namespace {
SpecialPermissionsManager *g_shared = nullptr;
}

QCoro::Task<> SpecialPermissionsManager::refreshStatus()
{
    co_return;
}

QCoro::Task<bool> SpecialPermissionsManager::requestUsageStatsPermission()
{
    co_return false;
}

QCoro::Task<bool> SpecialPermissionsManager::requestAccessibilityPermission()
{
    co_return false;
}

SpecialPermissionsManager *SpecialPermissionsManager::shared()
{
    return g_shared;
}

void SpecialPermissionsManager::setShared(SpecialPermissionsManager *manager)
{
    g_shared = manager;
}

} // namespace kav::app
