#include "providers/device_security_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "services/api/kavandor_api_client.h"
#include "services/device_agent/device_agent.h"
#include "services/device_agent/device_agent_api.h"
#include "services/device_agent/device_agent_log.h"
#include "services/device_agent/device_push_service.h"

#include <QHostInfo>
#include <QSet>
#include <QSysInfo>

#include <algorithm>

namespace kav::app {

namespace {

KavandorApiClient &api()
{
    return KavandorApiClient::instance();
}

QSet<QString> setOf(const QStringList &items)
{
    return QSet<QString>(items.cbegin(), items.cend());
}

} // namespace

DeviceSecurityProvider::DeviceSecurityProvider(DeviceAgent *agent, QObject *parent)
    : QObject(parent), m_agent(agent ? agent : &DeviceAgent::instance())
{
    connect(m_agent, &DeviceAgent::changed, this, &DeviceSecurityProvider::onAgentChanged);
}

DeviceSecurityProvider::~DeviceSecurityProvider() = default;

void DeviceSecurityProvider::fail(const QString &prefix, std::exception_ptr error)
{
    m_error = prefix + errorText(error);
    qCDebug(lcDeviceSecurity).noquote() << *m_error;
}

bool DeviceSecurityProvider::agentRunning() const
{
    return m_agent && m_agent->isRunning();
}
std::optional<QDateTime> DeviceSecurityProvider::agentLastPollAt() const
{
    return m_agent ? m_agent->lastPollAt() : std::nullopt;
}
std::optional<QString> DeviceSecurityProvider::agentLastError() const
{
    return m_agent ? m_agent->lastError() : std::nullopt;
}
std::optional<QString> DeviceSecurityProvider::agentBackgroundStatus() const
{
    return m_agent ? m_agent->backgroundStatus() : std::nullopt;
}
std::optional<AgentDisplayMessage> DeviceSecurityProvider::agentDisplayMessage() const
{
    return m_agent ? m_agent->displayMessage() : std::nullopt;
}
std::optional<QString> DeviceSecurityProvider::agentSimStatus() const
{
    return m_agent ? m_agent->simStatus() : std::nullopt;
}
std::optional<QString> DeviceSecurityProvider::agentLocationStatus() const
{
    return m_agent ? m_agent->locationStatus() : std::nullopt;
}

QCoro::Task<> DeviceSecurityProvider::init()
{
    if (m_initialized) {
        co_await refreshAll();
        co_return;
    }
    if (m_initRunning)
        co_return;
    m_initRunning = true;
    m_loading = true;
    Q_EMIT changed();
    QPointer<DeviceSecurityProvider> self(this);
    try {
        co_await registerDevice();
        if (self && m_deviceId) {
            co_await refreshAll();
            if (self && m_agent)
                co_await m_agent->start(*m_deviceId, m_settings.toAgentPolicy());
            startDetached(DevicePushService::instance().init(), "DevicePushService.init");
            if (self)
                m_initialized = true;
        }
    } catch (...) {
        if (self)
            fail(QStringLiteral("Failed to initialize device security: "), std::current_exception());
    }
    if (!self)
        co_return;
    m_initRunning = false;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> DeviceSecurityProvider::registerDevice()
{
    // The client registers this device at start when it holds no id; once it holds one, a second
    // registration would only replace the credentials it just received.
    co_await api().registrationSettled();
    QString deviceId;
    try {
        deviceId = api().requiredDeviceId();
    } catch (const ApiError &) {
        deviceId.clear();
    }
    if (deviceId.isEmpty()) {
        const QJsonObject answer = co_await api().registerDevice({});
        deviceId = RemoteCommand::idText(answer.value(QStringLiteral("device_id")));
    }
    if (deviceId.isEmpty()) {
        m_error = QStringLiteral("Device registration failed: backend returned no device_id. Anti-theft "
                                 "features are unavailable.");
        qCDebug(lcDeviceSecurity).noquote() << *m_error;
        co_return;
    }
    m_agentApi = std::make_unique<DeviceAgentApi>(deviceId);
    m_deviceId = deviceId;

    QJsonObject description{{QStringLiteral("device_id"), deviceId}};
    description.insert(QStringLiteral("name"), QHostInfo::localHostName());
    description.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    description.insert(QStringLiteral("os_version"), QSysInfo::prettyProductName());
    try {
        co_await api().post(QStringLiteral("/api/v1/device/register"), description);
    } catch (...) {
        qCDebug(lcDeviceSecurity).noquote()
            << QStringLiteral("device-security registration: ") + errorText(std::current_exception());
    }
}

QCoro::Task<> DeviceSecurityProvider::refreshAll()
{
    // Started together (tasks run until their first wait), then awaited.
    QCoro::Task<> status = loadStatus();
    QCoro::Task<> settings = loadSettings();
    QCoro::Task<> locations = loadLocationHistory();
    QCoro::Task<> sims = loadSIMHistory();
    QCoro::Task<> selfies = loadSelfies();
    co_await std::move(status);
    co_await std::move(settings);
    co_await std::move(locations);
    co_await std::move(sims);
    co_await std::move(selfies);
}

QCoro::Task<> DeviceSecurityProvider::loadStatus(bool fresh)
{
    if (!m_deviceId)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    try {
        const QJsonObject answer = co_await api().getDeviceSecurityStatus(fresh);
        if (!self)
            co_return;
        m_status = DeviceSecurityStatus::fromJson(answer, m_status.vulnerabilities, Clock::instance().now());
        m_error.reset();
    } catch (...) {
        if (!self)
            co_return;
        fail(QStringLiteral("Failed to load device security status: "), std::current_exception());
    }
    Q_EMIT changed();
}

QCoro::Task<> DeviceSecurityProvider::loadSettings(bool fresh)
{
    if (!m_deviceId)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    try {
        const QJsonObject answer = co_await api().getAntiTheftSettings(fresh);
        if (!self)
            co_return;
        PreferenceStore &store = PreferenceStore::instance();
        m_settings =
            AntiTheftSettings::fromBackendJson(answer, store.boolOr(QLatin1String(kRingEnabledKey), true),
                                               store.getString(QLatin1String(kLockMessageKey)));
        applyTrust();
        if (m_agent)
            co_await m_agent->updatePolicy(m_settings.toAgentPolicy());
        if (!self)
            co_return;
        m_error.reset();
    } catch (...) {
        if (!self)
            co_return;
        fail(QStringLiteral("Failed to load anti-theft settings: "), std::current_exception());
    }
    Q_EMIT changed();
}

QCoro::Task<> DeviceSecurityProvider::loadLocationHistory(bool fresh)
{
    if (!m_deviceId)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    try {
        const QJsonArray answer = co_await api().getLocationHistory(fresh);
        if (!self)
            co_return;
        const QDateTime now = Clock::instance().now();
        m_locationHistory.clear();
        for (const QJsonValue &entry : answer)
            if (const auto location = DeviceLocation::fromJson(entry.toObject(), now))
                m_locationHistory << *location;
        std::stable_sort(
            m_locationHistory.begin(), m_locationHistory.end(),
            [](const DeviceLocation &a, const DeviceLocation &b) { return a.timestamp > b.timestamp; });
    } catch (...) {
        if (!self)
            co_return;
        fail(QStringLiteral("Failed to load location history: "), std::current_exception());
    }
    Q_EMIT changed();
}

QCoro::Task<> DeviceSecurityProvider::loadSIMHistory(bool fresh)
{
    if (!m_deviceId || !m_agentApi)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    const QSet<QString> trusted = setOf(m_settings.trustedSimIccids);
    const DeviceAgentApi agentApi = *m_agentApi;
    try {
        const QList<QJsonObject> sims = co_await DeviceAgentApi(agentApi).getCurrentSims();
        if (!self)
            co_return;
        m_currentSims.clear();
        for (const QJsonObject &sim : sims)
            if (const auto info = SIMInfo::fromJson(sim, trusted))
                m_currentSims << *info;
        applyTrust();
    } catch (...) {
        if (!self)
            co_return;
        fail(QStringLiteral("Failed to load current SIMs: "), std::current_exception());
    }
    try {
        const QJsonArray events = co_await api().getSIMHistory(fresh);
        if (!self)
            co_return;
        const QDateTime now = Clock::instance().now();
        m_simEvents.clear();
        for (const QJsonValue &event : events)
            m_simEvents << SIMChangeEvent::fromJson(event.toObject(), trusted, now);
        applyTrust();
    } catch (...) {
        if (!self)
            co_return;
        fail(QStringLiteral("Failed to load SIM history: "), std::current_exception());
    }
    Q_EMIT changed();
}

void DeviceSecurityProvider::applyTrust()
{
    // The SIM lists and the settings load side by side: whichever arrives last marks the trusted SIMs,
    // so a trusted SIM never shows as untrusted because its list came first.
    const QSet<QString> trusted = setOf(m_settings.trustedSimIccids);
    const auto mark = [&trusted](std::optional<SIMInfo> &sim) {
        if (sim)
            sim->isTrusted = trusted.contains(sim->iccid);
    };
    for (SIMInfo &sim : m_currentSims)
        sim.isTrusted = trusted.contains(sim.iccid);
    for (SIMChangeEvent &event : m_simEvents) {
        mark(event.oldSim);
        mark(event.newSim);
    }
}

QCoro::Task<> DeviceSecurityProvider::loadSelfies()
{
    if (!m_agentApi)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    DeviceAgentApi agentApi = *m_agentApi;
    try {
        const QList<QJsonObject> selfies = co_await agentApi.getSelfies();
        if (!self)
            co_return;
        m_thiefSelfies.clear();
        for (const QJsonObject &selfie : selfies)
            m_thiefSelfies << ThiefSelfie::fromJson(selfie);
    } catch (...) {
        qCDebug(lcDeviceSecurity).noquote()
            << QStringLiteral("Failed to load selfies: ") + errorText(std::current_exception());
        if (!self)
            co_return;
    }
    Q_EMIT changed();
}

QCoro::Task<> DeviceSecurityProvider::updateSettings(AntiTheftSettings settings)
{
    const AntiTheftSettings previous = m_settings;
    m_settings = settings;
    Q_EMIT changed();

    PreferenceStore &store = PreferenceStore::instance();
    bool stored = store.setBool(QLatin1String(kRingEnabledKey), settings.ringEnabled);
    if (settings.lockMessage)
        stored = store.setString(QLatin1String(kLockMessageKey), *settings.lockMessage) && stored;
    if (!stored)
        qCDebug(lcDeviceSecurity).noquote()
            << QStringLiteral("failed to persist local settings: the store was not "
                              "written");
    if (!m_deviceId)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    try {
        co_await api().updateAntiTheftSettings(settings.toUpdateJson());
        if (self && m_agent)
            co_await m_agent->updatePolicy(settings.toAgentPolicy());
    } catch (...) {
        if (!self)
            co_return;
        m_settings = previous;
        m_error = QStringLiteral("Failed to save settings: ") + errorText(std::current_exception());
        Q_EMIT changed();
    }
}

QCoro::Task<> DeviceSecurityProvider::addTrustedSIM(QString iccid)
{
    if (!m_deviceId)
        co_return;
    QPointer<DeviceSecurityProvider> self(this);
    try {
        co_await api().addTrustedSIM(iccid);
        if (self)
            co_await loadSettings(true);
        if (self)
            co_await loadSIMHistory(true);
    } catch (...) {
        if (!self)
            co_return;
        m_error = QStringLiteral("Failed to add trusted SIM: ") + errorText(std::current_exception());
    }
    if (self)
        Q_EMIT changed();
}

QCoro::Task<QList<OSVulnerability>> DeviceSecurityProvider::auditVulnerabilities()
{
    m_loading = true;
    Q_EMIT changed();
    QPointer<DeviceSecurityProvider> self(this);
    QList<OSVulnerability> found;
    try {
        const QJsonObject answer = co_await api().auditOSVulnerabilities();
        for (const QJsonValue &entry : answer.value(QStringLiteral("vulnerabilities")).toArray())
            if (entry.isObject())
                found << OSVulnerability::fromJson(entry.toObject());
    } catch (...) {
        if (!self)
            co_return {};
        m_error = QStringLiteral("Failed to audit vulnerabilities: ") + errorText(std::current_exception());
        m_loading = false;
        Q_EMIT changed();
        co_return {};
    }
    if (!self)
        co_return found;
    m_status.vulnerabilities = found;
    m_error.reset();
    m_loading = false;
    Q_EMIT changed();
    startDetached(loadStatus(), "DeviceSecurityProvider.loadStatus");
    co_return found;
}

void DeviceSecurityProvider::trackIssuedCommand(const QString &commandId, DeviceCommand command)
{
    if (commandId.isEmpty())
        return;
    m_issuedCommands.prepend(
        IssuedCommand{commandId, command, Clock::instance().now(), CommandStatus::pending, {}});
    while (m_issuedCommands.size() > kMaxIssuedCommands)
        m_issuedCommands.removeLast();
}

std::optional<CommandExecution> DeviceSecurityProvider::findExecution(const QString &commandId) const
{
    if (commandId.isEmpty() || !m_agent)
        return std::nullopt;
    for (const CommandExecution &execution : m_agent->recentExecutions())
        if (execution.commandId == commandId)
            return execution;
    return std::nullopt;
}

void DeviceSecurityProvider::refreshIssuedCommandStates()
{
    for (IssuedCommand &issued : m_issuedCommands) {
        if (const auto execution = findExecution(issued.commandId)) {
            issued.status = commandStatusForExecution(execution->status);
            issued.detail = execution->detail;
        }
    }
}

void DeviceSecurityProvider::onAgentChanged()
{
    refreshIssuedCommandStates();
    Q_EMIT changed();
}

QCoro::Task<bool> DeviceSecurityProvider::executeIssued(QString commandId, DeviceCommand command)
{
    trackIssuedCommand(commandId, command);
    QPointer<DeviceSecurityProvider> self(this);
    if (m_agent)
        co_await m_agent->pollNow();
    if (!self)
        co_return false;
    refreshIssuedCommandStates();
    const std::optional<CommandExecution> execution = findExecution(commandId);
    if (!execution) {
        m_notice =
            deviceCommandLabel(command) + QStringLiteral(" command issued; awaiting execution (agent ") +
            (agentRunning() ? QStringLiteral("will retry on next poll") : QStringLiteral("is not running")) +
            u')';
        co_return false;
    }
    if (execution->status == CommandExecution::executed)
        co_return true;
    m_error = deviceCommandLabel(command) + QStringLiteral(" failed: ") + execution->detail;
    co_return false;
}

QCoro::Task<bool> DeviceSecurityProvider::sendCommand(DeviceCommand command, QString message)
{
    if (!m_deviceId)
        co_return false;
    if (command == DeviceCommand::ring && !m_settings.ringEnabled) {
        m_error = QStringLiteral("Remote ring is disabled in settings");
        Q_EMIT changed();
        co_return false;
    }
    m_sendingCommand = true;
    m_error.reset();
    m_notice.reset();
    Q_EMIT changed();
    QPointer<DeviceSecurityProvider> self(this);
    bool result = false;
    try {
        QJsonObject answer;
        if (command == DeviceCommand::lock)
            answer = co_await api().lockDevice(message);
        else if (command == DeviceCommand::ring)
            answer = co_await api().ringDevice();
        else
            answer = co_await api().wipeDevice();
        if (!self)
            co_return false;
        result = co_await executeIssued(RemoteCommand::idText(answer.value(QStringLiteral("command_id"))),
                                        command);
    } catch (...) {
        if (!self)
            co_return false;
        m_error = QStringLiteral("Failed to send %1 command: ").arg(deviceCommandValue(command)) +
                  errorText(std::current_exception());
        result = false;
    }
    if (!self)
        co_return false;
    m_sendingCommand = false;
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<bool> DeviceSecurityProvider::lockDevice(QString message)
{
    return sendCommand(DeviceCommand::lock, std::move(message));
}

QCoro::Task<bool> DeviceSecurityProvider::ringDevice()
{
    return sendCommand(DeviceCommand::ring, QString());
}

QCoro::Task<bool> DeviceSecurityProvider::wipeDevice()
{
    return sendCommand(DeviceCommand::wipe, QString());
}

QCoro::Task<std::optional<DeviceLocation>> DeviceSecurityProvider::locateDevice()
{
    if (!m_deviceId)
        co_return std::nullopt;
    m_locating = true;
    m_error.reset();
    m_notice.reset();
    Q_EMIT changed();
    QPointer<DeviceSecurityProvider> self(this);
    std::optional<DeviceLocation> newest;
    try {
        const QJsonObject answer = co_await api().locateDevice();
        if (!self)
            co_return std::nullopt;
        const QString commandId = RemoteCommand::idText(answer.value(QStringLiteral("command_id")));
        trackIssuedCommand(commandId, DeviceCommand::locate);
        if (m_agent)
            co_await m_agent->pollNow();
        if (!self)
            co_return std::nullopt;
        refreshIssuedCommandStates();
        co_await loadLocationHistory(true);
        if (!self)
            co_return std::nullopt;
        if (!m_locationHistory.isEmpty())
            newest = m_locationHistory.first();
        const std::optional<CommandExecution> execution = findExecution(commandId);
        if (execution && execution->status != CommandExecution::executed) {
            m_error = QStringLiteral("Locate failed: ") + execution->detail;
        } else if (newest) {
            m_status.lastKnownLocation = newest;
            m_status.lastSeen = Clock::instance().now();
        }
    } catch (...) {
        if (!self)
            co_return std::nullopt;
        m_error = QStringLiteral("Failed to locate device: ") + errorText(std::current_exception());
        newest.reset();
    }
    m_locating = false;
    Q_EMIT changed();
    co_return newest;
}

QCoro::Task<> DeviceSecurityProvider::mark(int which)
{
    if (!m_deviceId)
        co_return;
    static const char *const prefixes[] = {
        "Failed to mark as stolen: ", "Failed to mark as lost: ", "Failed to mark as recovered: "};
    QPointer<DeviceSecurityProvider> self(this);
    try {
        if (which == 0)
            co_await api().markDeviceStolen();
        else if (which == 1)
            co_await api().markDeviceLost();
        else
            co_await api().markDeviceRecovered();
        if (self)
            co_await loadStatus(true);
    } catch (...) {
        if (!self)
            co_return;
        m_error = QString::fromLatin1(prefixes[which]) + errorText(std::current_exception());
    }
    if (self)
        Q_EMIT changed();
}

QCoro::Task<> DeviceSecurityProvider::markAsStolen()
{
    return mark(0);
}

QCoro::Task<> DeviceSecurityProvider::markAsLost()
{
    return mark(1);
}

QCoro::Task<> DeviceSecurityProvider::markAsRecovered()
{
    return mark(2);
}

void DeviceSecurityProvider::clearError()
{
    m_error.reset();
    m_notice.reset();
    Q_EMIT changed();
}

} // namespace kav::app
