#include "screens/desktop/desktop_permissions_screen.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "screens/desktop/desktop_parts.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace kav::app {

using namespace desktop_ui;

namespace {

struct Permission {
    QString title;
    QString status;
    std::function<QColor()> color;
    QString icon;
    QString description;
    QStringList instructions;
};

QWidget *statusPill(const QString &label, const QColor &color)
{
    GlassContainer::Params params;
    params.tintColor = AppColors::withOpacity(color, 0.2);
    params.padding = {8, 2, 8, 2};
    auto *pill = new GlassContainer(text(label, BrandText::label(color, 11, 600)), params);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

QWidget *instructionPanel(const QStringList &lines)
{
    auto *shown = new QWidget;
    auto *layout = new QVBoxLayout(shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(text(QStringLiteral("Instructions:"), BrandText::body(12, surfaceInk(), 600)));
    layout->addSpacing(6);
    for (const QString &line : lines) {
        const bool path = line.startsWith(QStringLiteral("  "));
        const QColor ink = mutedInk();
        auto *label = text(line.isEmpty() ? QStringLiteral(" ") : line,
                           path ? BrandText::mono(11, ink, 400) : BrandText::body(12, ink), !path);
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (path) { // a long registry path gives way on a narrow window instead of widening the card
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(1);
        }
        layout->addWidget(label);
    }
    GlassContainer::Params params;
    params.tintColor = QColor(0, 0, 0, 90);
    params.padding = {12, 12, 12, 12};
    return new GlassContainer(shown, params);
}

QWidget *permissionCard(const Permission &permission)
{
    const QColor color = permission.color();
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title =
        column({text(permission.title, BrandText::title()), gap(4), statusPill(permission.status, color)}, 0);
    layout->addWidget(row({new DuotoneIcon(permission.icon, 28, color), title}, 1));
    layout->addSpacing(12);
    layout->addWidget(text(permission.description, muted(13), true));
    layout->addSpacing(12);
    layout->addWidget(instructionPanel(permission.instructions));
    return card(body);
}

} // namespace

DesktopPermissionsScreen::DesktopPermissionsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopPermissionsScreen"));
    const QList<Permission> permissions{
        {QStringLiteral("Registry Access"),
         QStringLiteral("Auto-granted"),
         &AppColors::accentInk,
         QStringLiteral("key"),
         QStringLiteral("Kavandor scans various registry locations for persistence mechanisms."),
         {QStringLiteral("Registry locations scanned:"),
          QStringLiteral("  HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
          QStringLiteral("  HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
          QStringLiteral("  HKLM\\SOFTWARE\\Microsoft\\Active Setup"), QStringLiteral("  And more..."),
          QString(), QStringLiteral("These are automatically accessible when running as admin.")}},
    };
    auto [content, column] = makeSettingsColumn();
    for (const Permission &permission : permissions)
        column->addWidget(permissionCard(permission));
    placeSettingsPage(this, QStringLiteral("Permissions"), content);
}

} // namespace kav::app
