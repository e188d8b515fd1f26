#pragma once
// Small building blocks shared by the desktop host-security tabs and pages: text, rows, cards,
// statistics tiles, empty states and keyboard-reachable buttons, all from the design kit. New code
// builds with the screen kit (presentation/kit/layout.h); these stay for the tabs that call them.
#include "models/api/severity_level.h"
#include "presentation/theme/brand.h"
#include "services/desktop/persistence_model.h"

#include <QColor>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QLayout;
class QToolButton;
class QWidget;

namespace kav::app {

class BrandTextLabel;
class GlassCard;

namespace desktop_ui {

BrandTextLabel *text(const QString &content, const TextStyle &style, bool wrap = false);
TextStyle muted(double size, double opacity = 1.0);
QWidget *row(std::initializer_list<QWidget *> widgets, int stretchAt = -1, int spacing = Space::md);
QWidget *column(std::initializer_list<QWidget *> widgets, int spacing = Space::xxs);
QWidget *gap(int height);
GlassCard *card(QWidget *child, std::optional<QColor> tint = std::nullopt, bool margin = true,
                std::function<void()> onTap = {});
// A square tile with an icon of `color` on a faint fill of it.
QWidget *iconTile(const QString &icon, const QColor &color, int box = 40, int size = 20);
// A flat icon button reachable by Tab, pressed with Space or Enter.
QToolButton *iconButton(const QString &icon, const QString &tooltip, const QColor &ink, int size,
                        std::function<void()> onClick);
// Space already presses a focused button; this makes Enter and Return press it too.
void pressOnEnter(QAbstractButton *button);
QWidget *statCard(const QString &label, int value, const QColor &color);
QWidget *emptyState(const QString &title, const QString &message, const QString &icon);
// The kit's spinner at an icon's size.
QWidget *busyIndicator();
void clearLayout(QLayout *layout);
// Shows the widgets just added to `layout` at once (a layout would show them on a later turn of the
// event loop, so a frame drawn in between would be empty).
void showNewItems(QLayout *layout);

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

} // namespace desktop_ui

} // namespace kav::app
