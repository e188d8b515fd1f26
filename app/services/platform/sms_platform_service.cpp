#include "services/platform/sms_platform_service.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/host_system_name.h"
#include "core/platform_messenger.h"
#include "services/api/kavandor_api_client.h"

#include <kavengine/channels.h>

#include <QDebug>
#include <QVariantMap>

#include <exception>

namespace kav::app {

namespace {

void log(const QString &line)
{
    qDebug().noquote() << QStringLiteral("SmsPlatformService: ") + line;
}

QVariantMap argumentMap(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        throw std::invalid_argument("the arguments are not a map");
    return arguments.toMap();
}

std::optional<QString> optionalText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a string").arg(key).toStdString());
    return value.toString();
}

} // namespace

SmsPlatformService &SmsPlatformService::instance()
{
    static SmsPlatformService *shared = new SmsPlatformService;
    return *shared;
}

SmsPlatformService::SmsPlatformService(QObject *parent) : QObject(parent)
{
    QPointer<SmsPlatformService> self(this);
    engine::MethodChannel(platformMessenger(), ChannelName)
        .setMethodCallHandler([self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self) {
                result.success();
                return;
            }
            auto reply = [](QPointer<SmsPlatformService> bridge, engine::MethodCall call,
                            engine::MethodResult result) -> QCoro::Task<> {
                if (bridge)
                    co_await bridge->handleMethodCall(call);
                result.success();
            };
            startDetached(reply(self, call, result), "SmsPlatformService.handleMethodCall");
        });
}

SmsPlatformService::~SmsPlatformService()
{
    engine::MethodChannel(platformMessenger(), ChannelName).setMethodCallHandler({});
}

QString SmsPlatformService::unsupportedReason() const
{
    return QStringLiteral(
               "%1 does not expose an SMS inbox. Use the Check tab to analyze message text manually.")
        .arg(hostSystemName());
}

QCoro::Task<> SmsPlatformService::init(SmsMessageSink *sink)
{
    m_sink = sink;
    if (!m_initialized) {
        m_initialized = true;
        log(QStringLiteral("Initialized (supported=false)"));
    }
    co_return;
}

void SmsPlatformService::unbind(SmsMessageSink *sink)
{
    if (m_sink == sink)
        m_sink = nullptr;
}

QCoro::Task<> SmsPlatformService::updateSettings(bool, bool, bool)
{
    log(QStringLiteral("updateSettings skipped (platform unsupported)"));
    co_return;
}

QCoro::Task<> SmsPlatformService::requestSmsPermission()
{
    throw SmsPlatformUnavailableException(unsupportedReason());
    co_return;
}

QCoro::Task<QVariant> SmsPlatformService::handleMethodCall(engine::MethodCall call)
{
    if (call.method == QLatin1String("onSmsReceived"))
        co_await onSmsReceived(call.arguments);
    else if (call.method == QLatin1String("blockSender"))
        co_await onBlockSender(call.arguments);
    else
        log(QStringLiteral("Unknown method ") + call.method);
    co_return QVariant();
}

QCoro::Task<> SmsPlatformService::onSmsReceived(QVariant arguments)
{
    std::exception_ptr failure;
    try {
        const QVariantMap map = argumentMap(arguments);
        SmsMessage message;
        message.id = optionalText(map, QStringLiteral("id")).value_or(QString());
        message.sender = optionalText(map, QStringLiteral("sender")).value_or(QStringLiteral("Unknown"));
        message.content = optionalText(map, QStringLiteral("content")).value_or(QString());
        const QVariant timestamp = map.value(QStringLiteral("timestamp"));
        if (timestamp.isValid() && !timestamp.isNull()) {
            const int type = timestamp.typeId();
            if (type != QMetaType::Int && type != QMetaType::LongLong)
                throw std::invalid_argument("\"timestamp\" is not an integer");
            const qint64 ms = timestamp.toLongLong();
            constexpr qint64 limit = 8'640'000'000'000'000; // the representable range of dates
            if (ms > limit || ms < -limit)
                throw std::out_of_range("\"timestamp\" is out of range");
            message.timestamp = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
        } else {
            message.timestamp = Clock::instance().now();
        }
        log(QStringLiteral("Received SMS from ") + message.sender);
        Q_EMIT smsReceived(message);

        std::optional<SmsAnalysisResult> verdict;
        if (m_sink) {
            m_sink->addMessage(message);
            verdict = co_await m_sink->analyzeMessage(message.id);
        } else {
            verdict = co_await analyzeMessageDirect(message);
        }
        // A platform with an inbox would be told the verdict here; this one has nothing to tell.
        Q_UNUSED(verdict);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        log(QStringLiteral("Error processing SMS: ") + errorText(failure));
}

QCoro::Task<std::optional<SmsAnalysisResult>> SmsPlatformService::analyzeMessageDirect(SmsMessage message)
{
    std::exception_ptr failure;
    try {
        SmsAnalysisRequest request{message.content, message.sender, message.timestamp};
        co_return co_await KavandorApiClient::instance().analyzeSms(request);
    } catch (...) {
        failure = std::current_exception();
    }
    log(QStringLiteral("Analysis failed: ") + errorText(failure));
    co_return std::nullopt;
}

QCoro::Task<> SmsPlatformService::onBlockSender(QVariant arguments)
{
    std::exception_ptr failure;
    try {
        const QVariantMap map = argumentMap(arguments);
        const std::optional<QString> sender = optionalText(map, QStringLiteral("sender"));
        if (sender && m_sink)
            co_await m_sink->blockSender(*sender);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        log(QStringLiteral("Error blocking sender: ") + errorText(failure));
}

} // namespace kav::app
