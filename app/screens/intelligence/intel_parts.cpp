#include "screens/intelligence/intel_parts.h"

#include "core/async.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"

namespace kav::app {

QWidget *choiceRows(const QStringList &labels, const QString &selected, std::function<void(QString)> pick)
{
    QList<QWidget *> choices;
    for (const QString &label : labels) {
        TintButton *choice = tintButton(label, {}, Ink::accent, false, [pick, label] { pick(label); });
        choice->setCheckable(true);
        choice->setChecked(label == selected);
        choice->setObjectName(QStringLiteral("choice_") + label);
        choices.append(choice);
    }
    return flow(Gap::xs, choices);
}

QWidget *factLine(const QString &label, const QString &value)
{
    return row(Gap::md, {aligned(text(label, TextRole::small, Ink::muted, Wrap::oneLine), Qt::AlignTop),
                         stretch(), aligned(text(value, TextRole::strong), Qt::AlignTop | Qt::AlignRight)});
}

void openSheet(QWidget *from, QWidget *content, double height, const QString &name)
{
    startDetached(
        [](QPointer<QWidget> self, QWidget *sheet, double factor, QString route) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, factor, route);
            else
                delete sheet;
        }(QPointer<QWidget>(from), content, height, name),
        "IntelligenceScreens.openSheet");
}

QWidget *badgeRows(const QStringList &values, const QColor &colour)
{
    QList<QWidget *> badges;
    for (const QString &value : values)
        badges.append(badge(value, colour));
    return flow(Gap::xs, badges);
}

} // namespace kav::app
