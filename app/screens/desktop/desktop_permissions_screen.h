#pragma once
// A fixed page that tells the user which Windows rights the desktop scanner needs and how to grant
// them. It reads and changes no state; its one button opens the Windows Security app.
#include <QCoro/QCoroTask>
#include <QWidget>

class QPushButton;

namespace kav::app {

class DesktopPermissionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPermissionsScreen(QWidget *parent = nullptr);

    QPushButton *openSettingsButton() const { return m_openSettings; }

    // Starts the Windows Security app and finishes when the command has ended; its outcome is not
    // looked at.
    static QCoro::Task<> openWindowsSecurity();

private:
    QPushButton *m_openSettings = nullptr;
};

} // namespace kav::app
