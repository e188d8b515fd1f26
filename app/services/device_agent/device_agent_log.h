#pragma once
// Log categories of the anti-theft agent, its capabilities, push handling and the app lock, one per
// class ("Kavandor.DeviceAgent", ...).
#include <QLoggingCategory>

namespace kav::app {

Q_DECLARE_LOGGING_CATEGORY(lcDeviceAgent)
Q_DECLARE_LOGGING_CATEGORY(lcDevicePush)
Q_DECLARE_LOGGING_CATEGORY(lcDeviceSecurity)
Q_DECLARE_LOGGING_CATEGORY(lcLocationReporter)
Q_DECLARE_LOGGING_CATEGORY(lcSimMonitor)
Q_DECLARE_LOGGING_CATEGORY(lcDeviceRinger)
Q_DECLARE_LOGGING_CATEGORY(lcSelfieCapture)
Q_DECLARE_LOGGING_CATEGORY(lcAppLock)

} // namespace kav::app
