#include "screens/home/home_tabs.h"

namespace kav::app {

HomeTabInfo homeTabInfo(int id)
{
    switch (id) {
    case HomeTabId::scan:
        return {id, QStringLiteral("Scan"), QStringLiteral("magnifer"), QStringLiteral("scan")};
    case HomeTabId::intel:
        return {id, QStringLiteral("Intel"), QStringLiteral("structure"), QStringLiteral("intel")};
    case HomeTabId::settings:
        return {id, QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("settings")};
    case HomeTabId::protect:
        return {id, QStringLiteral("Protect"), QStringLiteral("shield_check"), QStringLiteral("protect")};
    default:
        break;
    }
    return {HomeTabId::home, QStringLiteral("Home"), QStringLiteral("home"), QStringLiteral("home")};
}

QList<int> homeTabIds(AppMode mode)
{
    if (mode == AppMode::pro)
        return {HomeTabId::home, HomeTabId::scan, HomeTabId::intel, HomeTabId::settings};
    return {HomeTabId::home, HomeTabId::protect, HomeTabId::scan, HomeTabId::settings};
}

int shownHomeTab(AppMode mode, int currentTab)
{
    return homeTabIds(mode).contains(currentTab) ? currentTab : HomeTabId::home;
}

} // namespace kav::app
