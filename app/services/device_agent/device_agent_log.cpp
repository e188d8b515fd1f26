#include "services/device_agent/device_agent_log.h"

namespace kav::app {

Q_LOGGING_CATEGORY(lcDeviceAgent, "Kavandor.DeviceAgent")
Q_LOGGING_CATEGORY(lcDevicePush, "Kavandor.DevicePushService")
Q_LOGGING_CATEGORY(lcDeviceSecurity, "Kavandor.DeviceSecurityProvider")
Q_LOGGING_CATEGORY(lcLocationReporter, "Kavandor.LocationReporter")
Q_LOGGING_CATEGORY(lcSimMonitor, "Kavandor.SimMonitor")
Q_LOGGING_CATEGORY(lcDeviceRinger, "Kavandor.DeviceRinger")
Q_LOGGING_CATEGORY(lcSelfieCapture, "Kavandor.SelfieCapture")
Q_LOGGING_CATEGORY(lcAppLock, "Kavandor.BiometricAppLock")

} // namespace kav::app
