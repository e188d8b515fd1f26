#include "screens/desktop/desktop_permissions_screen.h"

#include "core/host_system_name.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "widgets/settings/settings_widgets.h"

#include <QVBoxLayout>

#include <functional>

namespace kav::app {

namespace {

struct Permission {
    QString title;
    QString status;
    std::function<QColor()> color;
    QString icon;
    QString description;
    QStringList instructions;
};

// The steps or places under a card's explanation. A registry path ("  HKLM\\...") is one monospaced
// line that gives way on a narrow window instead of widening the card; every line can be selected.
QWidget *instructionPanel(const QStringList &lines)
{
    QList<Item> items{padded(text(QStringLiteral("Instructions:"), TextRole::label),
                             Insets{Gap::none, Gap::none, Gap::none, Gap::xs})};
    for (const QString &line : lines) {
        const bool path = line.startsWith(QStringLiteral("  "));
        auto *label =
            static_cast<BrandTextLabel *>(text(line.isEmpty() ? QStringLiteral(" ") : line,
                                               path ? TextRole::mono : TextRole::label, Ink::muted));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (path) {
            label->setWordWrap(false);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(1);
        }
        items << label;
    }
    GlassContainer::Params params;
    params.tintColor = QColor(0, 0, 0, 90);
    params.padding = QMargins(Space::md, Space::md, Space::md, Space::md);
    return new GlassContainer(column(Gap::xxs, items), params);
}

QWidget *permissionCard(const Permission &permission)
{
    const Ink ink = Ink::custom(permission.color);
    auto *title = column(Gap::xs, {text(permission.title, TextRole::title),
                                   aligned(badge(permission.status, permission.color()), Qt::AlignLeft)});
    return card(column(Gap::md, {row(Gap::md, {icon(permission.icon, IconSize::large, ink), fill(title)}),
                                 text(permission.description, TextRole::small, Ink::muted),
                                 instructionPanel(permission.instructions)}));
}

} // namespace

DesktopPermissionsScreen::DesktopPermissionsScreen(QWidget *parent)
    : DesktopPermissionsScreen(hostSystemName(), parent)
{
}

DesktopPermissionsScreen::DesktopPermissionsScreen(const QString &systemName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopPermissionsScreen"));
    // Only Windows has the registry the persistence scan reads; elsewhere the right does not exist,
    // and saying "Auto-granted" would claim access the scan never had.
    const bool registryHere = systemName == QStringLiteral("Windows");
    QStringList registryLines{QStringLiteral("Registry locations scanned:"),
                              QStringLiteral("  HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
                              QStringLiteral("  HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
                              QStringLiteral("  HKLM\\SOFTWARE\\Microsoft\\Active Setup"),
                              QStringLiteral("  And more..."),
                              QString()};
    registryLines << (registryHere
                          ? QStringLiteral("These are automatically accessible when running as admin.")
                          : QStringLiteral("%1 has no registry: these locations are read on Windows only.")
                                .arg(systemName));
    const QList<Permission> permissions{
        {QStringLiteral("Registry Access"),
         registryHere ? QStringLiteral("Auto-granted") : QStringLiteral("Not available on this system"),
         registryHere ? &AppColors::accentInk : &AppColors::secondaryInk, QStringLiteral("key"),
         QStringLiteral("Kavandor scans various registry locations for persistence mechanisms."),
         registryLines},
    };
    auto [content, column] = makeSettingsColumn();
    for (const Permission &permission : permissions)
        column->addWidget(permissionCard(permission));
    placeSettingsPage(this, QStringLiteral("Permissions"), content);
}

} // namespace kav::app
