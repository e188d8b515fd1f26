#pragma once
// What the desktop host-security screen shares beyond the screen kit: its busy spinner, the deferred
// removal of a re-rendered list, and how persistence entries and browser extensions show their risk.
#include "models/api/severity_level.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/brand.h"
#include "services/desktop/persistence_model.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QBoxLayout;
class QLayout;
class QWidget;

namespace kav::app::desktop_ui {

// A glass tile with a counter over its name in `ink`; the figure is found by the name. No value (a
// count of work that did not happen) shows a dash, never a zero.
QWidget *counterTile(const QString &label, std::optional<int> value, Ink ink);
// A tinted card of notes under a title, one bullet each.
QWidget *notesCard(const QString &title, const QStringList &notes);
// Puts `next` in `holder` in place of `old` (which may be none) and returns it. `old` leaves the tree
// at once (look-ups and the focus chain no longer see it) and is deleted later, since the click that
// caused the change may be running in it; `next` shows at once when the holder is on screen (a frame
// or a Tab press in between would find it empty), and the control of `next` named like the one
// that had the focus in `old` takes the focus.
QWidget *replaceContent(QBoxLayout *holder, QWidget *old, QWidget *next);
// The kit's spinner at an icon's size.
QWidget *busyIndicator();
// Empties `layout`: its widgets leave the tree at once (lookups and the focus chain no longer see
// them) and are deleted on a later turn, since the click that caused the change may still be running
// in one of them.
void removeDeferred(QLayout *layout);

// How a persistence entry's risk reads and shows: the level's text in the details ("INFO" when the
// backend named none, "CLEAN" for safe), and the tone of a suspicious or harmless entry.
QString persistenceRiskText(std::optional<WindowsItemRisk> risk);
QColor persistenceTone(bool suspicious);

// How a browser extension's risk shows: high and critical are a danger (red), medium pink, low lime.
struct ExtensionRiskLook {
    bool danger = false;
    QColor badge;
};
ExtensionRiskLook extensionRiskLook(SeverityLevel level);

} // namespace kav::app::desktop_ui
