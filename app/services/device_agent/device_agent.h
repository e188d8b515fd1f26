#pragma once
// The on-device half of the anti-theft service. The owner issues remote commands (from the console or
// the backend); the backend queues them per device; the agent fetches the queue, carries out each
// command with its capabilities, acknowledges each with a result or an error, and in the same cycle
// reports the location and the SIM set when its policy allows. It keeps short status texts and the
// newest 50 handled commands for the console, which follows changed().
//
// Polls: start(), every 60 s, each return of the application to the foreground, each push message and
// each console command. Polls never overlap. Each command is bounded by 45 s: on the time-out it is
// acknowledged as failed ("timed out on device", that acknowledgement bounded by 10 s), and whatever the
// command still does afterwards is neither acknowledged again nor recorded, so the backend never gets
// two contradicting answers for one command.
//
// One process-wide agent (instance()); a background cycle builds a headless one of its own, which has
// no timer, does not follow the application state and defers the commands that need the screen.
#include "models/device_security/agent_records.h"
#include "services/device_agent/agent_capabilities.h"
#include "services/device_agent/device_agent_api.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace kav::app {

class ClockTimer;

class DeviceAgent : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPollInterval{60};
    static constexpr std::chrono::seconds kCommandTimeLimit{45};
    static constexpr std::chrono::seconds kTimeoutAckLimit{10};
    static constexpr int kMaxExecutions = 50;
    static constexpr int kMinRingSeconds = 1;
    static constexpr int kMaxRingSeconds = 300;
    static constexpr const char *kPolicyKey = "device_agent.policy";
    static constexpr const char *kLastLocationKey = "device_agent.last_location_report";
    static constexpr const char *kDeviceIdKey = "kavandor_device_id";

    explicit DeviceAgent(bool headless = false, QObject *parent = nullptr);
    ~DeviceAgent() override;

    // The process-wide agent, created on first use and never disposed; tests install their own
    // (not owned; nullptr restores the process-wide one).
    static DeviceAgent &instance();
    static void setInstance(DeviceAgent *agent);

    // Begins work for `deviceId` with `policy` (persisted); the first call also arms the 60 s poll and
    // follows the application state. Every call notifies and polls.
    QCoro::Task<> start(QString deviceId, AgentPolicy policy);
    // One poll now, unless there is no device yet, the agent is not running or a poll is running
    // (then it returns at once). Never throws.
    QCoro::Task<> pollNow();
    // Replaces and persists the policy, then notifies.
    QCoro::Task<> updatePolicy(AgentPolicy policy);

    // The background cycle: one headless poll for the stored device with the backend's policy (or the
    // stored one). True unless something unexpected failed.
    static QCoro::Task<bool> runHeadlessCycle();

    bool isHeadless() const { return m_headless; }
    bool isRunning() const { return m_running; }
    bool isPolling() const { return m_polling; }
    const AgentPolicy &policy() const { return m_policy; }
    const std::optional<DeviceAgentApi> &api() const { return m_api; }
    std::optional<QDateTime> lastPollAt() const { return m_lastPollAt; }
    std::optional<QString> lastError() const { return m_lastError; }
    std::optional<QString> locationStatus() const { return m_locationStatus; }
    std::optional<QString> simStatus() const { return m_simStatus; }
    std::optional<QString> backgroundStatus() const { return m_backgroundStatus; }
    std::optional<AgentDisplayMessage> displayMessage() const { return m_displayMessage; }
    // Newest first, at most 50.
    QList<CommandExecution> recentExecutions() const { return m_executions; }

    DeviceRinger &ringer() { return *m_ringer; }
    // Test hooks: the capabilities that reach hardware.
    void setSelfieCapture(SelfieCapture capture) { m_selfieCapture = std::move(capture); }

    // The application came back to the foreground (the process-wide agent follows the application's
    // state itself; tests call this directly).
    void onResumed();

Q_SIGNALS:
    void changed();

private:
    struct CommandRun;

    QCoro::Task<> runCycle(DeviceAgentApi api, bool foreground);
    QCoro::Task<> executeCommand(DeviceAgentApi api, RemoteCommand command, bool foreground,
                                 std::shared_ptr<CommandRun> run);
    QCoro::Task<> runBounded(DeviceAgentApi api, RemoteCommand command, bool foreground);
    QCoro::Task<> reportLocationIfDue(DeviceAgentApi api);
    QCoro::Task<QString> statusJson();
    void record(const CommandExecution &execution);
    void persistPolicy(const AgentPolicy &policy);
    void registerBackgroundTask();
    void commandFinished();

    const bool m_headless;
    std::optional<DeviceAgentApi> m_api;
    AgentPolicy m_policy;
    LocationReporter m_locationReporter;
    SimMonitor m_simMonitor;
    SelfieCapture m_selfieCapture;
    DeviceRinger *m_ringer;
    DeviceAdminBridge m_deviceAdmin;
    QPointer<ClockTimer> m_pollTimer;
    bool m_running = false;
    bool m_polling = false;
    bool m_fetchFailed = false;
    std::optional<QDateTime> m_lastPollAt;
    std::optional<QString> m_lastError;
    std::optional<QString> m_locationStatus;
    std::optional<QString> m_simStatus;
    std::optional<QString> m_backgroundStatus;
    std::optional<AgentDisplayMessage> m_displayMessage;
    QList<CommandExecution> m_executions;
    int m_commandsRunning = 0;
    bool m_disposeWhenIdle = false;
};

// Great-circle distance in metres between two points given in degrees.
double haversineMeters(double lat1, double lon1, double lat2, double lon2);

} // namespace kav::app
