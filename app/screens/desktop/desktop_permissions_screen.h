#pragma once
// A fixed page that tells the user which Windows rights the desktop scanner uses and where it reads.
// It reads and changes no state.
#include <QWidget>

namespace kav::app {

class DesktopPermissionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPermissionsScreen(QWidget *parent = nullptr);
};

} // namespace kav::app
