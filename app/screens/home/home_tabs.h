#pragma once
// The tabs of the home shell. Every tab has a fixed id; the app mode decides which tabs the bottom bar
// offers, left to right:
//
//   guard: Home, Protect, Scan, Settings   (0, 4, 1, 3)
//   pro:   Home, Scan, Intel, Settings     (0, 1, 2, 3)
//
// The selected tab id is kept across mode switches; a selected id that the mode does not offer shows
// the Home tab until another tab is chosen.
#include "models/settings/app_mode.h"

#include <QList>
#include <QString>

namespace kav::app {

namespace HomeTabId {
inline constexpr int home = 0;
inline constexpr int scan = 1;
inline constexpr int intel = 2;
inline constexpr int settings = 3;
inline constexpr int protect = 4;
} // namespace HomeTabId

struct HomeTabInfo {
    int id = HomeTabId::home;
    QString label; // shown under the icon
    QString icon;  // icon name
    QString key;   // lower-case name used in object names ("home", "protect", ...)
};

// The tab with `id`; an unknown id gives the Home tab.
HomeTabInfo homeTabInfo(int id);
// The tab ids of `mode`, left to right.
QList<int> homeTabIds(AppMode mode);
// The tab shown for the selected id: `currentTab` when `mode` offers it, else Home.
int shownHomeTab(AppMode mode, int currentTab);

} // namespace kav::app
