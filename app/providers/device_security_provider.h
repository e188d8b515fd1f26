#pragma once
// The state of the device security console: this device as the backend sees it (lost, stolen or
// locked, last location, SIM changes, photos taken after failed unlocks), the owner's anti-theft
// settings, and the remote commands locate, lock, ring and wipe with the lost/stolen/recovered marks.
// It registers the device, starts the device agent with the owner's policy and push handling, and
// follows the agent's executions to show what became of each command it issued.
//
// Every operation catches its failures into error() (selfie loads only log) and ends with changed().
// A command the agent has not carried out yet is no failure: it is told in notice() ("Ring command
// issued; awaiting execution (agent is not running)"), which the next command or clearError() clears.
#include "models/device_security/device_security_models.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace kav::app {

class DeviceAgent;
class DeviceAgentApi;

class DeviceSecurityProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxIssuedCommands = 20;
    static constexpr const char *kRingEnabledKey = "device_security.ring_enabled";
    static constexpr const char *kLockMessageKey = "device_security.lock_message";

    // Follows `agent` (the process-wide one when none is given).
    explicit DeviceSecurityProvider(DeviceAgent *agent = nullptr, QObject *parent = nullptr);
    ~DeviceSecurityProvider() override;

    // First call: registration (the client's device id when it holds one), first load, agent start
    // and push start; later calls only refresh. A
    // call while the first one runs returns at once (that one loads everything).
    QCoro::Task<> init();
    QCoro::Task<> refreshAll();
    // Each with `fresh`, the answer bypasses the backend client's cache (reloads after an action).
    QCoro::Task<> loadStatus(bool fresh = false);
    QCoro::Task<> loadSettings(bool fresh = false);
    QCoro::Task<> loadLocationHistory(bool fresh = false);
    QCoro::Task<> loadSIMHistory(bool fresh = false);
    QCoro::Task<> loadSelfies();

    // Shown at once, saved on this device and on the backend; a failed save restores the old settings.
    QCoro::Task<> updateSettings(AntiTheftSettings settings);
    QCoro::Task<> addTrustedSIM(QString iccid);
    QCoro::Task<QList<OSVulnerability>> auditVulnerabilities();
    QCoro::Task<std::optional<DeviceLocation>> locateDevice();
    // An empty message sends none.
    QCoro::Task<bool> lockDevice(QString message = {});
    QCoro::Task<bool> ringDevice();
    QCoro::Task<bool> wipeDevice();
    QCoro::Task<> markAsStolen();
    QCoro::Task<> markAsLost();
    QCoro::Task<> markAsRecovered();
    // Clears error() and notice().
    void clearError();

    const std::optional<QString> &deviceId() const { return m_deviceId; }
    const DeviceSecurityStatus &status() const { return m_status; }
    const AntiTheftSettings &settings() const { return m_settings; }
    QList<DeviceLocation> locationHistory() const { return m_locationHistory; }
    QList<SIMChangeEvent> simEvents() const { return m_simEvents; }
    QList<SIMInfo> currentSims() const { return m_currentSims; }
    QList<ThiefSelfie> thiefSelfies() const { return m_thiefSelfies; }
    QList<IssuedCommand> issuedCommands() const { return m_issuedCommands; }
    bool isInitialized() const { return m_initialized; }
    bool isLoading() const { return m_loading; }
    bool isLocating() const { return m_locating; }
    bool isSendingCommand() const { return m_sendingCommand; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &notice() const { return m_notice; }

    // The agent's state, passed through.
    bool agentRunning() const;
    std::optional<QDateTime> agentLastPollAt() const;
    std::optional<QString> agentLastError() const;
    std::optional<QString> agentBackgroundStatus() const;
    std::optional<AgentDisplayMessage> agentDisplayMessage() const;
    std::optional<QString> agentSimStatus() const;
    std::optional<QString> agentLocationStatus() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> registerDevice();
    QCoro::Task<bool> sendCommand(DeviceCommand command, QString message);
    QCoro::Task<bool> executeIssued(QString commandId, DeviceCommand command);
    void trackIssuedCommand(const QString &commandId, DeviceCommand command);
    std::optional<CommandExecution> findExecution(const QString &commandId) const;
    void refreshIssuedCommandStates();
    void onAgentChanged();
    void applyTrust();
    void fail(const QString &prefix, std::exception_ptr error);
    QCoro::Task<> mark(int which);

    QPointer<DeviceAgent> m_agent;
    std::unique_ptr<DeviceAgentApi> m_agentApi;
    std::optional<QString> m_deviceId;
    DeviceSecurityStatus m_status;
    AntiTheftSettings m_settings;
    QList<DeviceLocation> m_locationHistory;
    QList<SIMChangeEvent> m_simEvents;
    QList<SIMInfo> m_currentSims;
    QList<ThiefSelfie> m_thiefSelfies;
    QList<IssuedCommand> m_issuedCommands;
    bool m_initialized = false;
    bool m_initRunning = false;
    bool m_loading = false;
    bool m_locating = false;
    bool m_sendingCommand = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
};

} // namespace kav::app
