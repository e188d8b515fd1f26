#pragma once
// Looking into the dashboard's widgets from tests: the texts they show and the parts they hold.
#include "widgets/dashboard/dashboard_parts.h"

#include <QStringList>
#include <QWidget>

namespace kav::test {

// Every TextLabel text under `root`, in creation order.
inline QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (const auto *label : root->findChildren<kav::app::TextLabel *>())
        texts.append(label->text());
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
