#pragma once
// One entry of the home shell's feature drawer, its sections, and which entries a mode shows. The
// table of entries, with the screens they open, is featureDrawerEntries()
// (screens/home/feature_drawer_entries.h).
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

// The entries shown for the mode: pro-only sections dropped outside pro mode, entries without a screen
// dropped. Order is kept.
QList<DrawerEntry> visibleDrawerEntries(const QList<DrawerEntry> &entries, bool isPro);

} // namespace kav::app
