#include "kavengine/channels.h"

#include <QLoggingCategory>
#include <QMap>
#include <QTimer>

#include <coroutine>

namespace kav::engine {

Q_LOGGING_CATEGORY(lcChannels, "Kavandor.Engine.Channels")

namespace {

// Codes of the error envelopes the channel layer writes itself.
const QString kCodecErrorCode = QStringLiteral("CodecError");
const QString kExceptionCode = QStringLiteral("error");
const QString kMissingPluginCode = QStringLiteral("MissingPluginException");

QString eventChannelName(const QString &channel, qint64 id)
{
    return channel + QLatin1Char('#') + QString::number(id);
}

// Suspends the calling coroutine until the messenger delivers the reply (always on a later turn of
// the event loop, so resuming from the reply callback never happens inside send()).
// Always a named local: g++ 12 destroys a brace-initialised temporary awaiter twice.
struct ReplyAwaiter {
    ReplyAwaiter(BinaryMessenger *m, QString c, QByteArray msg)
        : messenger(m), channel(std::move(c)), message(std::move(msg))
    {
    }

    BinaryMessenger *messenger;
    QString channel;
    QByteArray message;
    QByteArray reply;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        messenger->send(channel, message, [this, handle](const QByteArray &bytes) {
            reply = bytes;
            handle.resume();
        });
    }
    QByteArray await_resume() { return std::move(reply); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// MethodResult

struct MethodResult::State {
    BinaryReply reply;
    bool answered = false;

    bool claim()
    {
        if (answered) {
            qCWarning(lcChannels) << "MethodResult: already answered; later answer ignored";
            return false;
        }
        answered = true;
        return true;
    }

    ~State()
    {
        if (!answered && reply)
            reply(QByteArray());
    }
};

MethodResult::MethodResult(BinaryReply reply) : m_state(std::make_shared<State>())
{
    m_state->reply = std::move(reply);
}

void MethodResult::success(const QVariant &result) const
{
    if (!m_state->claim())
        return;
    QByteArray bytes;
    try {
        bytes = StandardMethodCodec::encodeSuccessEnvelope(result);
    } catch (const CodecError &e) {
        qCWarning(lcChannels) << "MethodResult: result cannot be encoded:" << e.what();
        bytes = StandardMethodCodec::encodeErrorEnvelope(kCodecErrorCode, QString::fromUtf8(e.what()));
    }
    if (m_state->reply)
        m_state->reply(bytes);
}

void MethodResult::error(const QString &code, const QString &message, const QVariant &details) const
{
    if (!m_state->claim())
        return;
    QByteArray bytes;
    try {
        bytes = StandardMethodCodec::encodeErrorEnvelope(code, message, details);
    } catch (const CodecError &e) {
        qCWarning(lcChannels) << "MethodResult: error details cannot be encoded:" << e.what();
        bytes = StandardMethodCodec::encodeErrorEnvelope(code, message);
    }
    if (m_state->reply)
        m_state->reply(bytes);
}

void MethodResult::notImplemented() const
{
    if (!m_state->claim())
        return;
    if (m_state->reply)
        m_state->reply(QByteArray());
}

// ---------------------------------------------------------------------------------------------
// MethodChannel

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(const QString &method, const QVariant &arguments) const
{
    // Everything needed after the suspension is copied first: the channel object and the caller's
    // references may be gone by the time the reply arrives.
    const QString channel = m_name;
    const QString methodName = method;
    QPointer<BinaryMessenger> messenger = m_messenger;
    QByteArray message = StandardMethodCodec::encodeMethodCall({method, arguments});
    if (!messenger)
        throw MissingPluginException(
            QStringLiteral("No messenger for method %1 on channel %2").arg(methodName, channel));

    ReplyAwaiter awaiter(messenger.data(), channel, std::move(message));
    const QByteArray reply = co_await awaiter;
    if (reply.isEmpty())
        throw MissingPluginException(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(methodName, channel));
    co_return StandardMethodCodec::decodeEnvelope(reply);
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    const QString channel = m_name;
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler), channel](const QByteArray &message, BinaryReply reply) {
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const CodecError &e) {
                qCWarning(lcChannels) << "MethodChannel" << channel << ": malformed call:" << e.what();
                reply(StandardMethodCodec::encodeErrorEnvelope(kCodecErrorCode, QString::fromUtf8(e.what())));
                return;
            }
            MethodResult result(std::move(reply));
            try {
                handler(call, result);
            } catch (const PlatformException &e) {
                result.error(e.code(), e.message(), e.details());
            } catch (const std::exception &e) {
                qCWarning(lcChannels)
                    << "MethodChannel" << channel << ": handler of" << call.method << "threw:" << e.what();
                result.error(kExceptionCode, QString::fromUtf8(e.what()));
            }
        });
}

// ---------------------------------------------------------------------------------------------
// Event channels, platform side

namespace {

struct StreamState;

class MessengerEventSink : public EventSink {
public:
    MessengerEventSink(BinaryMessenger *messenger, QString channel, qint64 id,
                       std::weak_ptr<StreamState> stream)
        : m_messenger(messenger), m_eventChannel(eventChannelName(channel, id)), m_id(id),
          m_stream(std::move(stream))
    {
    }

    void success(const QVariant &event) override
    {
        if (!m_active)
            return;
        try {
            post(StandardMethodCodec::encodeSuccessEnvelope(event));
        } catch (const CodecError &e) {
            qCWarning(lcChannels) << "EventSink" << m_eventChannel << ": event dropped:" << e.what();
        }
    }

    void error(const QString &code, const QString &message, const QVariant &details) override
    {
        if (!m_active)
            return;
        try {
            post(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
        } catch (const CodecError &e) {
            qCWarning(lcChannels) << "EventSink" << m_eventChannel << ": error details dropped:" << e.what();
            post(StandardMethodCodec::encodeErrorEnvelope(code, message));
        }
    }

    void endOfStream() override;

    void deactivate() { m_active = false; }
    bool isActive() const { return m_active; }

private:
    void post(const QByteArray &bytes)
    {
        if (m_messenger)
            m_messenger->send(m_eventChannel, bytes);
    }

    QPointer<BinaryMessenger> m_messenger;
    QString m_eventChannel;
    qint64 m_id;
    std::weak_ptr<StreamState> m_stream;
    bool m_active = true;
};

struct StreamState {
    StreamHandler handler;
    struct Listener {
        std::shared_ptr<MessengerEventSink> sink;
        QVariant arguments;
    };
    QMap<qint64, Listener> listeners;
};

void MessengerEventSink::endOfStream()
{
    if (!m_active)
        return;
    m_active = false;
    post(QByteArray());
    if (auto stream = m_stream.lock())
        stream->listeners.remove(m_id);
}

bool readSubscription(const QVariant &arguments, qint64 *id, QVariant *userArguments)
{
    if (arguments.metaType().id() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = arguments.toMap();
    const QVariant idValue = map.value(QStringLiteral("id"));
    if (idValue.metaType().id() != QMetaType::LongLong && idValue.metaType().id() != QMetaType::Int)
        return false;
    *id = idValue.toLongLong();
    *userArguments = map.value(QStringLiteral("arguments"));
    return true;
}

QByteArray errorReply(const PlatformException &e)
{
    try {
        return StandardMethodCodec::encodeErrorEnvelope(e.code(), e.message(), e.details());
    } catch (const CodecError &) {
        return StandardMethodCodec::encodeErrorEnvelope(e.code(), e.message());
    }
}

} // namespace

EventChannel::EventChannel(BinaryMessenger *messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

void EventChannel::setStreamHandler(std::optional<StreamHandler> handler) const
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    auto stream = std::make_shared<StreamState>();
    stream->handler = std::move(*handler);
    QPointer<BinaryMessenger> messenger = m_messenger;
    const QString channel = m_name;

    m_messenger->setMessageHandler(m_name, [stream, messenger, channel](const QByteArray &message,
                                                                        BinaryReply reply) {
        MethodCall call;
        qint64 id = 0;
        QVariant arguments;
        try {
            call = StandardMethodCodec::decodeMethodCall(message);
        } catch (const CodecError &e) {
            reply(StandardMethodCodec::encodeErrorEnvelope(kCodecErrorCode, QString::fromUtf8(e.what())));
            return;
        }
        const bool isListen = call.method == QLatin1String("listen");
        const bool isCancel = call.method == QLatin1String("cancel");
        if (!isListen && !isCancel) {
            reply(QByteArray());
            return;
        }
        if (!readSubscription(call.arguments, &id, &arguments)) {
            reply(StandardMethodCodec::encodeErrorEnvelope(
                kCodecErrorCode, QStringLiteral("malformed subscription arguments")));
            return;
        }

        try {
            if (isListen) {
                // The same subscription listening again starts over.
                if (auto previous = stream->listeners.take(id); previous.sink) {
                    previous.sink->deactivate();
                    if (stream->handler.onCancel)
                        stream->handler.onCancel(previous.arguments);
                }
                auto sink = std::make_shared<MessengerEventSink>(messenger.data(), channel, id, stream);
                if (stream->handler.onListen) {
                    if (auto failure = stream->handler.onListen(arguments, sink)) {
                        sink->deactivate();
                        reply(errorReply(*failure));
                        return;
                    }
                }
                // A stream that ended inside onListen has no listener left to cancel.
                if (sink->isActive())
                    stream->listeners.insert(id, {sink, arguments});
                reply(StandardMethodCodec::encodeSuccessEnvelope({}));
                return;
            }

            auto listener = stream->listeners.take(id);
            if (!listener.sink) {
                reply(StandardMethodCodec::encodeErrorEnvelope(kExceptionCode,
                                                               QStringLiteral("No active stream to cancel")));
                return;
            }
            listener.sink->deactivate();
            if (stream->handler.onCancel) {
                if (auto failure = stream->handler.onCancel(listener.arguments)) {
                    reply(errorReply(*failure));
                    return;
                }
            }
            reply(StandardMethodCodec::encodeSuccessEnvelope({}));
        } catch (const PlatformException &e) {
            reply(errorReply(e));
        } catch (const std::exception &e) {
            qCWarning(lcChannels) << "EventChannel" << channel << ": stream handler threw:" << e.what();
            reply(StandardMethodCodec::encodeErrorEnvelope(kExceptionCode, QString::fromUtf8(e.what())));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Event channels, module side

std::unique_ptr<EventSubscription> EventChannel::listen(const QVariant &arguments, QObject *parent) const
{
    std::unique_ptr<EventSubscription> subscription(
        new EventSubscription(m_messenger.data(), m_name, arguments, parent));
    return subscription;
}

namespace {
qint64 nextSubscriptionId()
{
    static qint64 next = 0;
    return ++next;
}
} // namespace

EventSubscription::EventSubscription(BinaryMessenger *messenger, QString channel, QVariant arguments,
                                     QObject *context)
    : QObject(nullptr), m_messenger(messenger), m_channel(std::move(channel)),
      m_arguments(std::move(arguments))
{
    const qint64 id = m_id = nextSubscriptionId();

    // The context object bounds the subscription's life: when it goes, the subscription cancels.
    // (It is not a QObject parent: the caller's unique_ptr stays the only owner.)
    if (context)
        connect(context, &QObject::destroyed, this, &EventSubscription::cancel);

    auto failLater = [this](const QString &code, const QString &message, const QVariant &details = {}) {
        QPointer<EventSubscription> self(this);
        QTimer::singleShot(0, this, [self, code, message, details] {
            if (!self)
                return;
            Q_EMIT self->error(code, message, details);
            if (self)
                Q_EMIT self->done();
        });
    };

    if (!m_messenger) {
        failLater(kMissingPluginCode, QStringLiteral("No messenger for stream on channel %1").arg(m_channel));
        return;
    }

    QByteArray listenCall;
    try {
        listenCall = StandardMethodCodec::encodeMethodCall(
            {QStringLiteral("listen"),
             QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("arguments"), m_arguments}}});
    } catch (const CodecError &e) {
        failLater(kCodecErrorCode, QString::fromUtf8(e.what()));
        return;
    }

    m_active = true;
    const QString events = eventChannelName(m_channel, id);
    QPointer<EventSubscription> self(this);

    m_messenger->setMessageHandler(events, [self, events](const QByteArray &message, BinaryReply reply) {
        if (reply)
            reply(QByteArray());
        if (!self || !self->m_active)
            return;
        if (message.isEmpty()) {
            self->m_active = false;
            if (self->m_messenger)
                self->m_messenger->setMessageHandler(events, {});
            Q_EMIT self->done();
            return;
        }
        try {
            const QVariant event = StandardMethodCodec::decodeEnvelope(message);
            Q_EMIT self->event(event);
        } catch (const PlatformException &e) {
            Q_EMIT self->error(e.code(), e.message(), e.details());
        } catch (const CodecError &e) {
            qCWarning(lcChannels) << "EventSubscription" << events << ": malformed event:" << e.what();
            Q_EMIT self->error(kCodecErrorCode, QString::fromUtf8(e.what()), {});
        }
    });

    const QString channelName = m_channel;
    m_messenger->send(m_channel, listenCall, [self, channelName](const QByteArray &reply) {
        if (!self || !self->m_active)
            return;
        QString code;
        QString message;
        QVariant details;
        if (reply.isEmpty()) {
            code = kMissingPluginCode;
            message = QStringLiteral("No stream handler for channel %1").arg(channelName);
        } else {
            try {
                StandardMethodCodec::decodeEnvelope(reply);
                return; // listening
            } catch (const PlatformException &e) {
                code = e.code();
                message = e.message();
                details = e.details();
            } catch (const CodecError &e) {
                code = kCodecErrorCode;
                message = QString::fromUtf8(e.what());
            }
        }
        self->m_active = false;
        if (self->m_messenger)
            self->m_messenger->setMessageHandler(eventChannelName(channelName, self->m_id), {});
        Q_EMIT self->error(code, message, details);
        if (self)
            Q_EMIT self->done();
    });
}

EventSubscription::~EventSubscription()
{
    cancel();
}

void EventSubscription::cancel()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_messenger)
        return;
    const qint64 id = m_id;
    m_messenger->setMessageHandler(eventChannelName(m_channel, id), {});
    try {
        m_messenger->send(m_channel, StandardMethodCodec::encodeMethodCall(
                                         {QStringLiteral("cancel"),
                                          QVariantMap{{QStringLiteral("id"), id},
                                                      {QStringLiteral("arguments"), m_arguments}}}));
    } catch (const CodecError &) {
        // The arguments encoded when listening; they cannot fail now.
    }
}

} // namespace kav::engine
