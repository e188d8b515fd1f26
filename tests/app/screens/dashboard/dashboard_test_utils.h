#pragma once
// Looking into the dashboard's widgets from tests: the texts they show and the parts they hold.
#include "presentation/widgets/glass_badge.h"
#include "widgets/dashboard/dashboard_parts.h"

#include <QStringList>
#include <QWidget>

namespace kav::test {

// Every painted text under `root` (labels and badges), in creation order.
inline QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const kav::app::TextLabel *>(widget))
            texts.append(label->text());
        else if (const auto *badge = qobject_cast<const kav::app::GlassBadge *>(widget))
            texts.append(badge->text());
    }
    return texts;
}

inline kav::app::TextLabel *labelNamed(const QWidget *root, const QString &name)
{
    return root->findChild<kav::app::TextLabel *>(name);
}

inline QString textOf(const QWidget *root, const QString &name)
{
    const auto *label = labelNamed(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace kav::test
