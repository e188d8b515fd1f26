#pragma once
// The grid of guards on the home panel: the guards that can work on this device, two to a row, each
// tile with its icon, an "On" or "+ Set up" chip, its title and one line of detail. Tapping a tile
// hands its guard id to the home shell.
#include "services/home/guard_status_controller.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace kav::app {

// The icon of a guard by its id; "shield_check" for any other id (also the fallback "unknown").
QString guardIconFor(const QString &id);

class GuardGrid : public QWidget {
    Q_OBJECT
public:
    using GuardTap = std::function<void(const QString &id)>;

    GuardGrid(QList<GuardStatus> statuses, GuardTap onGuardTap, QWidget *parent = nullptr);

    // Rebuilds the tiles when the statuses differ.
    void setStatuses(const QList<GuardStatus> &statuses);
    // The statuses that get a tile: every one that is not unavailable, in order.
    static QList<GuardStatus> shownStatuses(const QList<GuardStatus> &statuses);
    // The tiles, in order (their object names are "guardTile_" followed by the id).
    QList<QWidget *> tiles() const { return m_tiles; }
    int rowCount() const { return m_rows; }
    // Where the tiles cast their shadows (an ancestor with room around the grid); the tiles' own row
    // otherwise, which cuts the shadows at its edges.
    void setShadowHost(QWidget *host);

private:
    void rebuild();

    QList<GuardStatus> m_statuses;
    GuardTap m_onGuardTap;
    QVBoxLayout *m_column;
    QList<QWidget *> m_tiles;
    int m_rows = 0;
    QPointer<QWidget> m_shadowHost;
};

} // namespace kav::app
