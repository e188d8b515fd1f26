#pragma once
// Keeper of the two special accesses some platforms grant outside the ordinary permission dialogs:
// usage access and accessibility. The start-up sequence makes the application's one shared instance;
// the home shell refreshes it with its permission figures and reads the two flags.
//
// This desktop build has neither access: both are absent from this system (not merely not held),
// refreshStatus() changes nothing and both requests answer false at once.
#include <QCoro/QCoroTask>

namespace kav::app {

class SpecialPermissionsManager {
public:
    SpecialPermissionsManager() = default;
    virtual ~SpecialPermissionsManager() = default;
    SpecialPermissionsManager(const SpecialPermissionsManager &) = delete;
    SpecialPermissionsManager &operator=(const SpecialPermissionsManager &) = delete;

    bool hasUsageStatsPermission() const { return m_hasUsageStatsPermission; }
    bool hasAccessibilityPermission() const { return m_hasAccessibilityPermission; }
    // Whether the access exists on this system at all (a platform with the system settings page for it).
    bool usageStatsExists() const { return m_usageStatsExists; }
    bool accessibilityExists() const { return m_accessibilityExists; }

    // Re-reads both flags from the platform.
    virtual QCoro::Task<> refreshStatus();
    // Each asks for the access (in the system settings where a platform has it) and answers whether it
    // is held now.
    virtual QCoro::Task<bool> requestUsageStatsPermission();
    virtual QCoro::Task<bool> requestAccessibilityPermission();

    // The shared instance made at start-up (nullptr before, and in tests that install none).
    static SpecialPermissionsManager *shared();
    // Installs `manager` as the shared instance (not owned; nullptr clears it).
    static void setShared(SpecialPermissionsManager *manager);

protected:
    bool m_hasUsageStatsPermission = false;
    bool m_hasAccessibilityPermission = false;
    bool m_usageStatsExists = false;
    bool m_accessibilityExists = false;
};

} // namespace kav::app
