#include "widgets/home/drawer_entry.h"

namespace kav::app {

QString drawerSectionName(DrawerSection section)
{
    switch (section) {
    case DrawerSection::protection:
        return QStringLiteral("Protection");
    case DrawerSection::security:
        return QStringLiteral("Security");
    case DrawerSection::intelligence:
        return QStringLiteral("Intelligence");
    case DrawerSection::identityPrivacy:
        return QStringLiteral("Identity & Privacy");
    case DrawerSection::enterprise:
        return QStringLiteral("Enterprise");
    case DrawerSection::top:
    case DrawerSection::bottom:
        break;
    }
    return {};
}

bool isProOnlySection(DrawerSection section)
{
    return section == DrawerSection::intelligence || section == DrawerSection::enterprise;
}

QList<DrawerEntry> visibleDrawerEntries(const QList<DrawerEntry> &entries, bool isPro)
{
    QList<DrawerEntry> shown;
    for (const DrawerEntry &entry : entries) {
        if (!entry.isAvailable() || (!isPro && isProOnlySection(entry.section)))
            continue;
        shown.append(entry);
    }
    return shown;
}

} // namespace kav::app
