#pragma once
// What the feature drawer lists: every feature screen of the application, grouped in sections. The
// Intelligence and Enterprise sections belong to the pro mode only. An entry whose screen is not part
// of this build has no factory and is left out of the drawer. The entries come from the feature table
// (root/feature_table.h): a feature's entry there, with its screen, is all it takes to list it.
#include "widgets/home/drawer_entry.h"

#include <QList>

namespace kav::app {

// Pages of the device-security features for places without the state holders at hand: each finds the
// application's holder once the navigator has taken it in.
QWidget *appSecurityPage();
QWidget *forensicsPage();
QWidget *supplyChainPage();

// The full list, in drawer order (34 entries), with the factories of the screens this build has.
const QList<DrawerEntry> &featureDrawerEntries();

} // namespace kav::app
