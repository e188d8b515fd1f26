#pragma once
// The page on which the user edits the desktop scanner's stored configuration. Every change is saved
// at once (all ten values); there is no save button, and a save that fails is said in a snack bar.
#include "presentation/kit/feature_screen.h"
#include "services/desktop/desktop_scan_config.h"

#include <QList>

class QComboBox;

namespace kav::app {

class SettingsSwitchTile;

class DesktopScannerSettingsScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit DesktopScannerSettingsScreen(QWidget *parent = nullptr);

    const DesktopScanConfig &config() const { return m_config; }
    // The switch rows, top to bottom (auto scan first), and the interval drop-down.
    const QList<SettingsSwitchTile *> &switches() const { return m_switches; }
    QComboBox *intervalBox() const { return m_interval; }
    QWidget *intervalCard() const { return m_intervalCard; }

protected:
    void render() override;

private:
    void setAndSave(const DesktopScanConfig &config);

    DesktopScanConfig m_config;
    QList<SettingsSwitchTile *> m_switches;
    QComboBox *m_interval = nullptr;
    QWidget *m_intervalCard = nullptr;
};

} // namespace kav::app
