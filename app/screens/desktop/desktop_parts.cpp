#include "screens/desktop/desktop_parts.h"

#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/spinner.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLayout>
#include <QWidget>

namespace kav::app::desktop_ui {

QWidget *counterTile(const QString &label, std::optional<int> value, Ink ink)
{
    QWidget *figure = text(value ? QString::number(*value) : QStringLiteral("\u2013"), TextRole::display,
                           std::move(ink), Wrap::oneLine);
    figure->setObjectName(label);
    GlassContainer::Params params;
    params.padding = QMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    return new GlassContainer(
        column(Gap::xs, {figure, text(label, TextRole::label, Ink::muted, Wrap::oneLine)}), params);
}

QWidget *notesCard(const QString &title, const QStringList &notes)
{
    QList<Item> lines{text(title, TextRole::strong)};
    for (const QString &note : notes)
        lines << text(QStringLiteral("\u2022 ") + note, TextRole::caption, Ink::muted);
    return card(column(Gap::xs, lines), Gap::lg, {}, argb(Palette::pink));
}

QWidget *replaceContent(QBoxLayout *holder, QWidget *old, QWidget *next)
{
    QString focused;
    if (QWidget *current = QApplication::focusWidget(); current && old && old->isAncestorOf(current))
        focused = current->objectName();
    if (old) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    holder->addWidget(next);
    if (holder->parentWidget()->isVisible())
        next->show();
    if (!focused.isEmpty())
        if (auto *again = next->findChild<QWidget *>(focused))
            again->setFocus();
    return next;
}

QWidget *busyIndicator()
{
    auto *spinner = new Spinner(iconPx(IconSize::medium), 2);
    spinner->setAccessibleName(QStringLiteral("Working"));
    return spinner;
}

void removeDeferred(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once (lookups and the focus chain no longer see it), deleted later
            // (its own click may be running).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *child = item->layout()) {
            removeDeferred(child);
        }
        delete item;
    }
}

QString persistenceRiskText(std::optional<WindowsItemRisk> risk)
{
    if (!risk)
        return QStringLiteral("INFO");
    if (*risk == WindowsItemRisk::safe)
        return QStringLiteral("CLEAN");
    return label(*risk).toUpper();
}

QColor persistenceTone(bool suspicious)
{
    return suspicious ? argb(Palette::coralRed) : argb(Palette::lime);
}

ExtensionRiskLook extensionRiskLook(SeverityLevel level)
{
    switch (level) {
    case SeverityLevel::critical:
    case SeverityLevel::high:
        return {true, argb(Palette::coralRed)};
    case SeverityLevel::medium:
        return {false, argb(Palette::pink)};
    default:
        return {false, argb(Palette::lime)};
    }
}

} // namespace kav::app::desktop_ui
