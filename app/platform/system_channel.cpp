#include "platform/system_channel.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {

const QString Unsupported = QStringLiteral("UNSUPPORTED");
const QString MalformedReply = QStringLiteral("malformed-reply");

[[noreturn]] void malformed(const QString &method, const QString &what)
{
    throw SystemChannelError(SystemFailure::failed, method, MalformedReply,
                             QStringLiteral("%1: the native side answered %2").arg(method, what));
}

// Invokes `method`, turning every failure into a SystemChannelError of its class.
QCoro::Task<QVariant> call(QString method, QVariant arguments = {})
{
    try {
        co_return co_await platform::channel(SystemChannel::kName).invokeMethod(method, arguments);
    } catch (const engine::MissingPluginException &error) {
        throw SystemChannelError(SystemFailure::missingHandler, method, {}, error.message());
    } catch (const engine::PlatformException &error) {
        throw SystemChannelError(error.code() == Unsupported ? SystemFailure::unsupported
                                                             : SystemFailure::failed,
                                 method, error.code(), error.message());
    } catch (const engine::CodecError &error) {
        throw SystemChannelError(SystemFailure::failed, method, MalformedReply,
                                 QString::fromUtf8(error.what()));
    }
}

// The answer as a record; nothing answered gives an empty one.
QVariantMap record(const QVariant &reply, const QString &method)
{
    if (reply.isNull())
        return {};
    if (reply.typeId() != QMetaType::QVariantMap)
        malformed(method, QStringLiteral("something other than a record"));
    return reply.toMap();
}

// The value under `key` of the answer, when it is a list.
QVariantList listUnder(const QVariant &reply, const QString &method, const QString &key)
{
    const QVariant value = record(reply, method).value(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QList<QVariantMap> records(const QVariant &reply, const QString &method, const QString &key)
{
    QList<QVariantMap> result;
    for (const QVariant &element : listUnder(reply, method, key)) {
        if (element.typeId() != QMetaType::QVariantMap)
            malformed(method, QStringLiteral("a \"%1\" element that is not a record").arg(key));
        result << element.toMap();
    }
    return result;
}

QCoro::Task<QList<QVariantMap>> listQuery(QString method, QString key, QVariant arguments = {})
{
    const QVariant reply = co_await call(method, std::move(arguments));
    co_return records(reply, method, key);
}

QCoro::Task<bool> opener(QString method, QVariant arguments = {})
{
    const QVariant reply = co_await call(method, std::move(arguments));
    if (reply.typeId() != QMetaType::Bool)
        malformed(method, QStringLiteral("something other than true or false"));
    co_return reply.toBool();
}

} // namespace

SystemChannelError::SystemChannelError(SystemFailure failure, QString method, QString code, QString message)
    : std::runtime_error((message.isEmpty() ? method + QStringLiteral(" failed") : message).toStdString()),
      m_failure(failure), m_method(std::move(method)), m_code(std::move(code)), m_message(std::move(message))
{
}

QString SystemChannel::methodName(NativeScan scan)
{
    switch (scan) {
    case NativeScan::network:
        return QStringLiteral("scanNetwork");
    case NativeScan::processes:
        return QStringLiteral("scanProcesses");
    case NativeScan::fileSystem:
        return QStringLiteral("scanFileSystem");
    case NativeScan::databases:
        return QStringLiteral("scanDatabases");
    case NativeScan::memory:
        return QStringLiteral("scanMemory");
    case NativeScan::imeAbuse:
        return QStringLiteral("detectIMEAbuse");
    }
    Q_UNREACHABLE();
}

QString SystemChannel::methodName(UsageMetric metric)
{
    switch (metric) {
    case UsageMetric::batteryDrain:
        return QStringLiteral("getBatteryDrain");
    case UsageMetric::cpuUsage:
        return QStringLiteral("getCPUUsage");
    case UsageMetric::networkActivity:
        return QStringLiteral("getNetworkActivity");
    case UsageMetric::screenOnTime:
        return QStringLiteral("getScreenOnTime");
    case UsageMetric::dataUsage:
        return QStringLiteral("getDataUsage");
    case UsageMetric::backgroundProcessCount:
        return QStringLiteral("getBackgroundProcessCount");
    }
    Q_UNREACHABLE();
}

QString SystemChannel::usageMetricKey(UsageMetric metric)
{
    switch (metric) {
    case UsageMetric::batteryDrain:
        return QStringLiteral("drainRate");
    case UsageMetric::cpuUsage:
        return QStringLiteral("percentage");
    case UsageMetric::networkActivity:
        return QStringLiteral("bytesPerSecond");
    case UsageMetric::screenOnTime:
        return QStringLiteral("minutes");
    case UsageMetric::dataUsage:
        return QStringLiteral("megabytes");
    case UsageMetric::backgroundProcessCount:
        return QStringLiteral("count");
    }
    Q_UNREACHABLE();
}

QCoro::Task<> SystemChannel::initializeScan(bool deepScan, bool hasRoot)
{
    const QString method = QStringLiteral("initializeScan");
    const QVariantMap arguments{{QStringLiteral("deepScan"), deepScan}, {QStringLiteral("hasRoot"), hasRoot}};
    co_await call(method, arguments);
}

QCoro::Task<QList<QVariantMap>> SystemChannel::runScan(NativeScan scan)
{
    return listQuery(methodName(scan), QStringLiteral("threats"));
}

QCoro::Task<QVariantMap> SystemChannel::getAppInfo(QString packageName)
{
    const QString method = QStringLiteral("getAppInfo");
    const QVariantMap arguments{{QStringLiteral("packageName"), packageName}};
    const QVariant reply = co_await call(method, arguments);
    co_return record(reply, method);
}

QCoro::Task<QList<QVariantMap>> SystemChannel::getLocationAccessHistory(int hours)
{
    return listQuery(QStringLiteral("getLocationAccessHistory"), QStringLiteral("accesses"),
                     QVariantMap{{QStringLiteral("hours"), hours}});
}

QCoro::Task<QList<QVariantMap>> SystemChannel::getInstalledKeyboards()
{
    return listQuery(QStringLiteral("getInstalledKeyboards"), QStringLiteral("keyboards"));
}

QCoro::Task<QList<QVariantMap>> SystemChannel::getEnabledAccessibilityServices()
{
    return listQuery(QStringLiteral("getEnabledAccessibilityServices"), QStringLiteral("services"));
}

QCoro::Task<QList<QVariantMap>> SystemChannel::getInstalledApps()
{
    return listQuery(QStringLiteral("getInstalledApps"), QStringLiteral("apps"));
}

QCoro::Task<QList<QVariantMap>> SystemChannel::getInstalledCertificates()
{
    return listQuery(QStringLiteral("getInstalledCertificates"), QStringLiteral("certificates"));
}

QCoro::Task<QStringList> SystemChannel::checkBackgroundPermissionUsage(QString packageName)
{
    const QString method = QStringLiteral("checkBackgroundPermissionUsage");
    const QVariantMap arguments{{QStringLiteral("packageName"), packageName}};
    const QVariant reply = co_await call(method, arguments);
    QStringList permissions;
    for (const QVariant &permission : listUnder(reply, method, QStringLiteral("permissions"))) {
        if (permission.typeId() != QMetaType::QString)
            malformed(method, QStringLiteral("a permission that is not a text"));
        permissions << permission.toString();
    }
    co_return permissions;
}

QCoro::Task<QVariantMap> SystemChannel::getUsageMetric(UsageMetric metric)
{
    const QString method = methodName(metric);
    const QVariant reply = co_await call(method);
    co_return record(reply, method);
}

QCoro::Task<SystemAccess> SystemChannel::checkRootAccess()
{
    const QString method = QStringLiteral("checkRootAccess");
    const QVariant reply = co_await call(method);
    if (reply.typeId() != QMetaType::QVariantMap)
        malformed(method, QStringLiteral("something other than a record"));
    const QVariantMap answer = reply.toMap();
    const QVariant root = answer.value(QStringLiteral("hasRoot"));
    const QVariant how = answer.value(QStringLiteral("method"));
    if (!root.isNull() && root.typeId() != QMetaType::Bool)
        malformed(method, QStringLiteral("a \"hasRoot\" that is not true or false"));
    if (!how.isNull() && how.typeId() != QMetaType::QString)
        malformed(method, QStringLiteral("a \"method\" that is not a text"));
    SystemAccess access;
    access.hasRoot = !root.isNull() && root.toBool();
    if (!how.isNull())
        access.method = how.toString();
    co_return access;
}

QCoro::Task<bool> SystemChannel::openAppDetails(QString package)
{
    return opener(QStringLiteral("openAppDetails"), QVariantMap{{QStringLiteral("package"), package}});
}

QCoro::Task<bool> SystemChannel::openVpnSettings()
{
    return opener(QStringLiteral("openVpnSettings"));
}

QCoro::Task<> SystemChannel::openAccessibilitySettings()
{
    const QString method = QStringLiteral("openAccessibilitySettings");
    co_await call(method);
}

QCoro::Task<> SystemChannel::openUsageStatsSettings()
{
    const QString method = QStringLiteral("openUsageStatsSettings");
    co_await call(method);
}

} // namespace kav::app
