#pragma once
// What the feature drawer lists: every feature screen of the application, grouped in sections. The
// Intelligence and Enterprise sections belong to the pro mode only. An entry whose screen is not part
// of this build has no factory and is left out of the drawer; adding the factory in
// featureDrawerEntries() is all it takes to list it.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kav::app {

// Makes a new full-page screen (the caller takes ownership).
using ScreenFactory = std::function<QWidget *()>;

enum class DrawerSection { top, protection, security, intelligence, identityPrivacy, enterprise, bottom };

struct DrawerEntry {
    DrawerSection section = DrawerSection::top;
    QString title;
    QString subtitle;
    QString icon;
    // The screen the entry opens; empty while that screen is not built.
    ScreenFactory screen;

    bool isAvailable() const { return static_cast<bool>(screen); }
};

// The caption of a section ("Protection", "Security", "Intelligence", "Identity & Privacy",
// "Enterprise"); empty for the top and bottom entries.
QString drawerSectionName(DrawerSection section);
// Whether the section shows in the pro mode only.
bool isProOnlySection(DrawerSection section);

// The full table, in drawer order (34 entries), with the factories of the screens this build has.
const QList<DrawerEntry> &featureDrawerEntries();

// The entries shown for the mode: pro-only sections dropped outside pro mode, entries without a screen
// dropped. Order is kept.
QList<DrawerEntry> visibleDrawerEntries(const QList<DrawerEntry> &entries, bool isPro);

} // namespace kav::app
