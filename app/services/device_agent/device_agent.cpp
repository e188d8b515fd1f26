#include "services/device_agent/device_agent.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "services/api/kavandor_api_client.h"
#include "services/desktop/ordered_json.h"
#include "services/device_agent/device_agent_log.h"
#include "services/device_agent/device_claim_service.h"
#include "services/notifications/notification_service.h"
#include "services/security/auto_scan_scheduler.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kav::app {

namespace {

DeviceAgent *g_agent = nullptr;

const QString kRingEnabledKey = QStringLiteral("device_security.ring_enabled");

// Signals once: when the command's work ended or when its time ran out, whichever came first.
class RunWaiter : public QObject {
    Q_OBJECT
public:
    void finish(bool expired)
    {
        if (done)
            return;
        done = true;
        this->expired = expired;
        Q_EMIT finished();
    }

    bool done = false;
    bool expired = false;

Q_SIGNALS:
    void finished();
};

// Runs `work` for at most `limit`; true when it ended in time. Work still running afterwards goes on
// detached; a failure of it is swallowed (the caller only wants the answer in time).
QCoro::Task<bool> endsWithin(QCoro::Task<> work, std::chrono::milliseconds limit, const char *what)
{
    auto waiter = std::make_shared<RunWaiter>();
    startDetached(
        [](QCoro::Task<> work, std::shared_ptr<RunWaiter> waiter) -> QCoro::Task<> {
            try {
                co_await std::move(work);
            } catch (...) {
            }
            waiter->finish(false);
        }(std::move(work), waiter),
        what);
    if (!waiter->done) {
        ClockTimer *timer = Clock::instance().createTimer(waiter.get());
        timer->setSingleShot(true);
        RunWaiter *raw = waiter.get();
        QObject::connect(timer, &ClockTimer::timeout, raw, [raw] { raw->finish(true); });
        timer->start(limit);
        co_await qCoro(raw, &RunWaiter::finished);
    }
    co_return !waiter->expired;
}

QString compactJson(const OrderedJson &json)
{
    return QString::fromUtf8(json.toJson(false));
}

QString commandText(const RemoteCommand &command)
{
    return QStringLiteral("{id: %1, type: %2}").arg(command.id, command.type);
}

} // namespace

// Shared by a command's work and the poll that waits for it: once its time ran out, the work may no
// longer acknowledge or record anything.
struct DeviceAgent::CommandRun {
    bool timedOut = false;
};

double haversineMeters(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double earthRadius = 6371000.0;
    const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(radians(lat1)) *
                                                                   std::cos(radians(lat2)) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadius * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

DeviceAgent::DeviceAgent(bool headless, QObject *parent)
    : QObject(parent), m_headless(headless), m_ringer(new DeviceRinger(this))
{
}

DeviceAgent::~DeviceAgent()
{
    if (g_agent == this)
        g_agent = nullptr;
}

DeviceAgent &DeviceAgent::instance()
{
    if (g_agent)
        return *g_agent;
    static DeviceAgent *process = new DeviceAgent(false);
    return *process;
}

void DeviceAgent::setInstance(DeviceAgent *agent)
{
    g_agent = agent;
}

void DeviceAgent::persistPolicy(const AgentPolicy &policy)
{
    const QString text = QString::fromUtf8(QJsonDocument(policy.toJson()).toJson(QJsonDocument::Compact));
    if (!PreferenceStore::instance().setString(QLatin1String(kPolicyKey), text))
        qCDebug(lcDeviceAgent).noquote()
            << QStringLiteral("failed to persist agent policy: the store was not written");
}

QCoro::Task<> DeviceAgent::start(QString deviceId, AgentPolicy policy)
{
    m_api.emplace(deviceId);
    m_policy = policy;
    persistPolicy(policy);
    if (!m_running) {
        m_running = true;
        if (!m_headless) {
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                connect(app, &QGuiApplication::applicationStateChanged, this,
                        [this](Qt::ApplicationState state) {
                            if (state == Qt::ApplicationActive)
                                onResumed();
                        });
            delete m_pollTimer.data();
            ClockTimer *timer = Clock::instance().createTimer(this);
            connect(timer, &ClockTimer::timeout, this,
                    [this] { startDetached(pollNow(), "DeviceAgent.pollNow"); });
            timer->start(kPollInterval);
            m_pollTimer = timer;
            registerBackgroundTask();
        }
    }
    Q_EMIT changed();
    // Links this device to the signed-in account, if there is one; the claim settles its own failures.
    auto claim = []() -> QCoro::Task<> { co_await DeviceClaimService::instance().claimIfReady(); };
    startDetached(claim(), "DeviceClaimService.claimIfReady");
    startDetached(pollNow(), "DeviceAgent.pollNow");
    co_return;
}

void DeviceAgent::onResumed()
{
    if (m_running && !m_headless)
        startDetached(pollNow(), "DeviceAgent.pollNow");
}

void DeviceAgent::registerBackgroundTask()
{
    // No background scheduler reaches this process here: the agent polls while the application runs.
    m_backgroundStatus =
        QStringLiteral("background polling unavailable on %1: background scheduling requires "
                       "native registration not present in this build; the agent polls while "
                       "the app is open and on every app resume")
            .arg(agentSystemName());
    qCDebug(lcDeviceAgent).noquote() << *m_backgroundStatus;
}

QCoro::Task<> DeviceAgent::updatePolicy(AgentPolicy policy)
{
    m_policy = policy;
    persistPolicy(policy);
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> DeviceAgent::pollNow()
{
    if (!m_api || !m_running || m_polling)
        co_return;
    m_polling = true;
    QPointer<DeviceAgent> self(this);
    std::exception_ptr failure;
    try {
        co_await runCycle(*m_api, !m_headless);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_lastError = QStringLiteral("agent cycle failed: ") + errorText(failure);
        qCDebug(lcDeviceAgent).noquote() << *m_lastError;
    } else if (!m_fetchFailed) {
        m_lastError.reset();
    }
    m_lastPollAt = Clock::instance().now();
    m_polling = false;
    Q_EMIT changed();
}

QCoro::Task<> DeviceAgent::runCycle(DeviceAgentApi api, bool foreground)
{
    m_fetchFailed = false;
    QList<QJsonObject> commands;
    try {
        commands = co_await api.fetchPendingCommands();
    } catch (...) {
        m_fetchFailed = true;
        m_lastError =
            QStringLiteral("failed to fetch pending commands: ") + errorText(std::current_exception());
        qCDebug(lcDeviceAgent).noquote() << *m_lastError;
    }
    for (const QJsonObject &json : commands)
        co_await runBounded(api, RemoteCommand::fromJson(json), foreground);

    if (m_policy.enableRemoteLocate)
        co_await reportLocationIfDue(api);
    else
        m_locationStatus = QStringLiteral("periodic location reporting disabled in settings");

    if (m_policy.enableSimAlert) {
        const SimChangeReport report = co_await m_simMonitor.detectAndReport(api);
        if (report.summary)
            m_simStatus = report.summary;
        else if (report.reported)
            m_simStatus = QStringLiteral("SIM state reported at ") + toIsoString(Clock::instance().now());
        else
            m_simStatus = QStringLiteral("SIM unchanged since last report");
    } else {
        m_simStatus = QStringLiteral("SIM monitoring disabled in settings");
    }
}

void DeviceAgent::commandFinished()
{
    if (--m_commandsRunning == 0 && m_disposeWhenIdle)
        deleteLater();
}

QCoro::Task<> DeviceAgent::runBounded(DeviceAgentApi api, RemoteCommand command, bool foreground)
{
    auto run = std::make_shared<CommandRun>();
    ++m_commandsRunning;
    QCoro::Task<> work = [](DeviceAgent *self, DeviceAgentApi api, RemoteCommand command, bool foreground,
                            std::shared_ptr<CommandRun> run) -> QCoro::Task<> {
        try {
            co_await self->executeCommand(api, command, foreground, run);
        } catch (...) {
            qCDebug(lcDeviceAgent).noquote()
                << QStringLiteral("command execution error: ") + errorText(std::current_exception());
        }
        self->commandFinished();
    }(this, api, command, foreground, run);
    if (co_await endsWithin(std::move(work), kCommandTimeLimit, "DeviceAgent.executeCommand"))
        co_return;

    run->timedOut = true;
    qCDebug(lcDeviceAgent).noquote() << QStringLiteral("command %1 timed out after %2s — acking failed")
                                            .arg(command.id)
                                            .arg(kCommandTimeLimit.count());
    if (command.id.isEmpty())
        co_return;
    const QString error = QStringLiteral("timed out on device");
    record({command.id, CommandExecution::failed, error});
    co_await endsWithin(api.ackCommand(command.id, QString(), error), kTimeoutAckLimit,
                        "DeviceAgent.ackCommand");
}

void DeviceAgent::record(const CommandExecution &execution)
{
    m_executions.prepend(execution);
    while (m_executions.size() > kMaxExecutions)
        m_executions.removeLast();
}

QCoro::Task<QString> DeviceAgent::statusJson()
{
    const bool adminActive = co_await m_deviceAdmin.isAdminActive();
    OrderedJson status = OrderedJson::object();
    status.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    status.insert(QStringLiteral("os_version"), QSysInfo::prettyProductName());
    status.insert(QStringLiteral("agent_running"), true);
    status.insert(QStringLiteral("remote_locate_enabled"), m_policy.enableRemoteLocate);
    status.insert(QStringLiteral("sim_alert_enabled"), m_policy.enableSimAlert);
    status.insert(QStringLiteral("device_admin_active"), adminActive);
    status.insert(QStringLiteral("reported_at"), Clock::instance().nowUtc().toString(Qt::ISODateWithMs));
    co_return compactJson(status);
}

QCoro::Task<> DeviceAgent::executeCommand(DeviceAgentApi api, RemoteCommand command, bool foreground,
                                          std::shared_ptr<CommandRun> run)
{
    if (!command.isWellFormed()) {
        qCDebug(lcDeviceAgent).noquote()
            << QStringLiteral("skipping malformed command: ") + commandText(command);
        co_return;
    }
    const QString id = command.id;
    const QString type = command.type;
    if (!command.payloadError.isEmpty())
        qCDebug(lcDeviceAgent).noquote()
            << QStringLiteral("command %1 has unparseable payload: %2").arg(id, command.payloadError);

    QString status = CommandExecution::failed;
    QString detail;
    // Sends the acknowledgement unless the command's time ran out (it was acknowledged as timed out).
    const auto acknowledge = [&api, &run, id](QString result, QString error) -> QCoro::Task<> {
        if (run->timedOut) {
            qCDebug(lcDeviceAgent).noquote()
                << QStringLiteral("late outcome of command %1 not sent: already acknowledged as timed out")
                       .arg(id);
            return []() -> QCoro::Task<> { co_return; }();
        }
        return api.ackCommand(id, std::move(result), std::move(error));
    };
    const auto succeed = [&](QString result) -> QCoro::Task<> {
        status = CommandExecution::executed;
        detail = result;
        return acknowledge(std::move(result), QString());
    };
    const auto refuse = [&](QString error) -> QCoro::Task<> {
        status = CommandExecution::failed;
        detail = error;
        return acknowledge(QString(), std::move(error));
    };

    std::exception_ptr raised;
    try {
        if (type == u"locate") {
            if (!m_policy.enableRemoteLocate) {
                co_await refuse(QStringLiteral("remote locate is disabled in anti-theft settings"));
            } else {
                const LocationFixResult fix = co_await m_locationReporter.getCurrentFix();
                if (fix.error) {
                    co_await refuse(*fix.error);
                } else {
                    co_await api.reportLocation(*fix.backendJson);
                    OrderedJson result = OrderedJson::object();
                    result.insert(QStringLiteral("latitude"), fix.position->latitude);
                    result.insert(QStringLiteral("longitude"), fix.position->longitude);
                    result.insert(QStringLiteral("accuracy_meters"), fix.position->accuracy);
                    co_await succeed(compactJson(result));
                }
            }
        } else if (type == u"ring") {
            if (!PreferenceStore::instance().boolOr(kRingEnabledKey, true)) {
                co_await refuse(QStringLiteral("remote ring is disabled in anti-theft settings"));
            } else {
                int seconds = 60;
                if (const QJsonValue duration = command.payload.value(QStringLiteral("duration"));
                    duration.isDouble())
                    seconds = json::toInteger<int>(duration.toDouble()).value_or(kMaxRingSeconds);
                seconds = std::clamp(seconds, kMinRingSeconds, kMaxRingSeconds);
                std::optional<QString> failure;
                try {
                    co_await m_ringer->start(std::chrono::seconds(seconds));
                } catch (...) {
                    failure = QStringLiteral("alarm playback failed: ") + errorText(std::current_exception());
                }
                if (failure)
                    co_await refuse(*failure);
                else
                    co_await succeed(QStringLiteral("alarm playing for %1s").arg(seconds));
            }
        } else if (type == u"lock") {
            if (!m_policy.enableRemoteLock) {
                co_await refuse(QStringLiteral("remote lock is disabled in anti-theft settings"));
            } else if (const DeviceAdminResult locked = m_deviceAdmin.lockNow(); locked.success) {
                co_await succeed(QStringLiteral("device locked via device administrator"));
            } else {
                co_await refuse(locked.message.value_or(QString()));
            }
        } else if (type == u"wipe") {
            const bool removable = command.payload.value(QStringLiteral("wipe_sd_card")).toBool(false);
            if (!m_policy.enableRemoteWipe) {
                co_await refuse(QStringLiteral("remote wipe is disabled in anti-theft settings"));
            } else if (const DeviceAdminResult wiped = m_deviceAdmin.wipe(removable); wiped.success) {
                co_await succeed(QStringLiteral("factory reset initiated via device administrator"));
            } else {
                co_await refuse(wiped.message.value_or(QString()));
            }
        } else if (type == u"take_selfie") {
            if (!foreground) {
                status = CommandExecution::deferred;
                detail = QStringLiteral(
                    "selfie deferred to next foreground poll (camera unavailable in background "
                    "isolate)");
                qCDebug(lcDeviceAgent).noquote() << detail;
            } else if (!m_policy.enableThiefSelfie) {
                co_await refuse(QStringLiteral("thief selfie is disabled in anti-theft settings"));
            } else {
                const SelfieCaptureResult selfie =
                    co_await m_selfieCapture.captureAndUpload(api, QStringLiteral("remote_command"), 0);
                if (selfie.selfieId) {
                    OrderedJson result = OrderedJson::object();
                    result.insert(QStringLiteral("selfie_id"), *selfie.selfieId);
                    co_await succeed(compactJson(result));
                } else {
                    co_await refuse(selfie.error.value_or(QString()));
                }
            }
        } else if (type == u"message") {
            if (!foreground) {
                status = CommandExecution::deferred;
                detail = QStringLiteral("message display deferred to next foreground poll");
                qCDebug(lcDeviceAgent).noquote() << detail;
            } else {
                const QJsonValue titleValue = command.payload.value(QStringLiteral("title"));
                const QString title =
                    titleValue.isString() ? titleValue.toString() : QStringLiteral("Message from owner");
                const QString message = command.payload.value(QStringLiteral("message")).toString();
                // Kept before the notification, so the console shows it even when posting fails.
                m_displayMessage = AgentDisplayMessage{title, message, Clock::instance().now()};
                std::optional<QString> failure;
                try {
                    NotificationService &notifications = NotificationService::instance();
                    co_await notifications.init();
                    const QString body = message.isEmpty() ? QStringLiteral("(no message text)") : message;
                    co_await notifications.showNotification(title, body);
                } catch (...) {
                    failure =
                        QStringLiteral("failed to display message: ") + errorText(std::current_exception());
                }
                if (failure)
                    co_await refuse(*failure);
                else
                    co_await succeed(QStringLiteral("message displayed as notification"));
            }
        } else if (type == u"get_status") {
            const QString report = co_await statusJson();
            co_await succeed(report);
        } else if (type == u"unlock") {
            co_await refuse(
                QStringLiteral("remote unlock is not supported by this client (requires resetting the "
                               "device credential, which Android prohibits for third-party apps since API "
                               "24)"));
        } else if (type == u"backup") {
            co_await refuse(QStringLiteral("remote backup is not implemented in this client"));
        } else {
            co_await refuse(QStringLiteral("unknown command type \"%1\"").arg(type));
        }
    } catch (...) {
        raised = std::current_exception();
    }
    if (raised) {
        const QString error = errorText(raised);
        detail = QStringLiteral("command execution error: ") + error;
        status = CommandExecution::failed;
        qCDebug(lcDeviceAgent).noquote() << QStringLiteral("command %1 (%2) raised: %3").arg(id, type, error);
        std::exception_ptr ackFailure;
        try {
            co_await acknowledge(QString(), detail);
        } catch (...) {
            ackFailure = std::current_exception();
        }
        if (ackFailure)
            qCDebug(lcDeviceAgent).noquote()
                << QStringLiteral("ack for %1 also failed: %2").arg(id, errorText(ackFailure));
    }

    if (run->timedOut) {
        qCDebug(lcDeviceAgent).noquote()
            << QStringLiteral("late outcome of command %1 not recorded: %2").arg(id, detail);
        co_return;
    }
    if (!(m_headless && status == CommandExecution::deferred))
        record({id, status, detail});
}

QCoro::Task<> DeviceAgent::reportLocationIfDue(DeviceAgentApi api)
{
    PreferenceStore &store = PreferenceStore::instance();
    const QDateTime now = Clock::instance().now();
    bool due = true;
    try {
        const QJsonDocument last =
            QJsonDocument::fromJson(store.stringOr(QLatin1String(kLastLocationKey), QString()).toUtf8());
        const QJsonObject report = last.object();
        const QJsonValue at = report.value(QStringLiteral("at"));
        if (last.isObject() && at.isDouble()) {
            const qint64 ageMs = now.toMSecsSinceEpoch() - qint64(at.toDouble());
            const qint64 intervalMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_policy.locationReportInterval)
                    .count();
            if (ageMs < intervalMs) {
                due = false;
                const std::optional<Position> position = co_await Geolocation::getLastKnownPosition();
                if (position) {
                    const double moved = haversineMeters(report.value(QStringLiteral("lat")).toDouble(),
                                                         report.value(QStringLiteral("lon")).toDouble(),
                                                         position->latitude, position->longitude);
                    due = moved >= m_policy.significantChangeMeters;
                }
            }
        }
    } catch (...) {
        due = false;
    }
    if (!due)
        co_return;

    const LocationFixResult fix = co_await m_locationReporter.getCurrentFix();
    if (fix.error) {
        m_locationStatus = QStringLiteral("location unavailable: ") + *fix.error;
        co_return;
    }
    try {
        co_await api.reportLocation(*fix.backendJson);
    } catch (...) {
        m_locationStatus =
            QStringLiteral("failed to report location: ") + errorText(std::current_exception());
        qCDebug(lcDeviceAgent).noquote() << *m_locationStatus;
        co_return;
    }
    m_locationStatus = QStringLiteral("location reported at ") + toIsoString(now);
    const QJsonObject report{{QStringLiteral("at"), now.toMSecsSinceEpoch()},
                             {QStringLiteral("lat"), fix.position->latitude},
                             {QStringLiteral("lon"), fix.position->longitude}};
    store.setString(QLatin1String(kLastLocationKey),
                    QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
}

QCoro::Task<bool> DeviceAgent::runHeadlessCycle()
{
    try {
        const QString deviceId = PreferenceStore::instance().stringOr(QLatin1String(kDeviceIdKey), QString());
        if (deviceId.isEmpty()) {
            qCDebug(lcDeviceAgent).noquote()
                << QStringLiteral("background cycle skipped: device not registered yet");
            co_return true;
        }
        KavandorApiClient &client = KavandorApiClient::instance();
        if (!client.isInitialized())
            co_await client.init();
        DeviceAgentApi api(deviceId);
        AgentPolicy policy;
        try {
            policy = AgentPolicy::fromBackendJson(co_await api.getSettings());
        } catch (...) {
            qCDebug(lcDeviceAgent).noquote()
                << QStringLiteral("background cycle: settings fetch failed (%1), using "
                                  "persisted local policy")
                       .arg(errorText(std::current_exception()));
            const std::optional<QString> stored =
                PreferenceStore::instance().getString(QLatin1String(kPolicyKey));
            if (!stored) {
                qCDebug(lcDeviceAgent).noquote()
                    << QStringLiteral("background cycle skipped: no persisted policy available");
                co_return true;
            }
            policy = AgentPolicy::fromLocalJson(QJsonDocument::fromJson(stored->toUtf8()).object());
        }
        auto *agent = new DeviceAgent(true);
        agent->m_api.emplace(deviceId);
        agent->m_policy = policy;
        agent->m_running = true;
        QPointer<DeviceAgent> guard(agent);
        std::exception_ptr cycleFailure;
        try {
            co_await agent->runCycle(api, false);
        } catch (...) {
            cycleFailure = std::current_exception();
        }
        // An alarm started by this cycle ends with it.
        if (guard) {
            co_await guard->m_ringer->stop();
            if (guard->m_commandsRunning == 0)
                guard->deleteLater();
            else
                guard->m_disposeWhenIdle = true;
        }
        if (cycleFailure)
            std::rethrow_exception(cycleFailure);
        co_await AutoScanScheduler::instance().runIfDue();
        co_return true;
    } catch (...) {
        qCDebug(lcDeviceAgent).noquote()
            << QStringLiteral("background cycle failed: ") + errorText(std::current_exception());
    }
    co_return false;
}

} // namespace kav::app

#include "device_agent.moc"
