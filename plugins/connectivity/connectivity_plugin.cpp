#include "connectivity/connectivity_plugin.h"

#include <QLoggingCategory>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcConnectivity, "Kavandor.Connectivity")

namespace kav::plugins {

namespace {
const QString kUnavailableCode = QStringLiteral("UNAVAILABLE");
const QString kUnavailableMessage =
    QStringLiteral("Network connectivity is unavailable: no network information backend on this system.");
const QString kUnknownCode = QStringLiteral("UNKNOWN");
const QString kUnknownMessage = QStringLiteral("The network connectivity state is not known.");
} // namespace

NetworkInformationSource::NetworkInformationSource(QObject *parent) : ConnectivitySource(parent) {}

QNetworkInformation *NetworkInformationSource::backend() const
{
    if (std::exchange(m_loaded, true))
        return QNetworkInformation::instance();
    using F = QNetworkInformation::Feature;
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(F::Reachability | F::TransportMedium) &&
        !QNetworkInformation::loadDefaultBackend()) {
        qCInfo(lcConnectivity) << "no network information backend available";
        return nullptr;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &ConnectivitySource::changed);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &ConnectivitySource::changed);
    return info;
}

bool NetworkInformationSource::isAvailable() const
{
    return backend() != nullptr;
}

QNetworkInformation::Reachability NetworkInformationSource::reachability() const
{
    QNetworkInformation *info = backend();
    return info ? info->reachability() : QNetworkInformation::Reachability::Unknown;
}

QNetworkInformation::TransportMedium NetworkInformationSource::transportMedium() const
{
    QNetworkInformation *info = backend();
    if (!info || !info->supports(QNetworkInformation::Feature::TransportMedium))
        return QNetworkInformation::TransportMedium::Unknown;
    return info->transportMedium();
}

std::optional<QStringList> connectivityTypes(QNetworkInformation::Reachability reachability,
                                             QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    switch (reachability) {
    case R::Unknown:
        return std::nullopt;
    case R::Disconnected:
        return QStringList{QStringLiteral("none")};
    case R::Local:
    case R::Site:
    case R::Online:
        break;
    }
    switch (medium) {
    case M::Ethernet:
        return QStringList{QStringLiteral("ethernet")};
    case M::WiFi:
        return QStringList{QStringLiteral("wifi")};
    case M::Cellular:
        return QStringList{QStringLiteral("mobile")};
    case M::Bluetooth:
        return QStringList{QStringLiteral("bluetooth")};
    case M::Unknown:
        break;
    }
    return QStringList{QStringLiteral("other")};
}

ConnectivityPlugin::ConnectivityPlugin(engine::BinaryMessenger *messenger, ConnectivitySource *source,
                                       QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kConnectivityChannel)),
      m_events(messenger, QString::fromLatin1(kConnectivityEventChannel)),
      m_source(source ? source : new NetworkInformationSource)
{
    m_source->setParent(nullptr);
    connect(m_source.get(), &ConnectivitySource::changed, this, &ConnectivityPlugin::scheduleEvaluation);

    m_channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method != u"check")
            return result.notImplemented();
        if (!m_source->isAvailable())
            return result.error(kUnavailableCode, kUnavailableMessage);
        const auto types = current();
        if (!types)
            return result.error(kUnknownCode, kUnknownMessage);
        result.success(*types);
    });

    engine::StreamHandler handler;
    handler.onListen =
        [this](const QVariant &,
               std::shared_ptr<engine::EventSink> sink) -> std::optional<engine::PlatformException> {
        if (!m_source->isAvailable())
            return engine::PlatformException(kUnavailableCode, kUnavailableMessage);
        m_listeners.append({sink, current()}); // changes are counted from the state at subscription
        return std::nullopt;
    };
    // The arguments do not say which listener went; its entry expires with its sink.
    handler.onCancel = [](const QVariant &) -> std::optional<engine::PlatformException> {
        return std::nullopt;
    };
    m_events.setStreamHandler(handler);
}

ConnectivityPlugin::~ConnectivityPlugin()
{
    m_channel.setMethodCallHandler({});
    m_events.setStreamHandler(std::nullopt);
}

std::optional<QStringList> ConnectivityPlugin::current() const
{
    return connectivityTypes(m_source->reachability(), m_source->transportMedium());
}

void ConnectivityPlugin::scheduleEvaluation()
{
    // One change often arrives as two signals (reachability, then medium): look once they settled.
    if (std::exchange(m_evaluationPending, true))
        return;
    QTimer::singleShot(0, this, &ConnectivityPlugin::evaluate);
}

void ConnectivityPlugin::evaluate()
{
    m_evaluationPending = false;
    if (m_listeners.isEmpty())
        return;
    const auto now = current();
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        const auto sink = it->sink.lock();
        if (!sink) {
            it = m_listeners.erase(it);
            continue;
        }
        if (now != it->lastDelivered) {
            it->lastDelivered = now;
            if (now)
                sink->success(*now);
            else
                sink->error(kUnknownCode, kUnknownMessage);
        }
        ++it;
    }
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavConnectivityPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::ConnectivityPlugin>(registrar->messenger()));
}
