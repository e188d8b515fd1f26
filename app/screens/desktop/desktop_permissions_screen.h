#pragma once
// A fixed page that tells the user which Windows rights the desktop scanner uses and where it reads.
// It reads and changes no state. On a system without a registry it says the right does not exist here.
#include <QString>
#include <QWidget>

namespace kav::app {

class DesktopPermissionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPermissionsScreen(QWidget *parent = nullptr);
    // As shown on the system named `systemName` (hostSystemName()'s form).
    explicit DesktopPermissionsScreen(const QString &systemName, QWidget *parent = nullptr);
};

} // namespace kav::app
