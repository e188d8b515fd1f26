#pragma once
// Method and event channels over the binary messenger, encoded with the standard method codec.
#include "kavengine/codec.h"
#include "kavengine/messenger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace kav::engine {

// The reply handle a method-call handler answers through. Copyable; the first answer wins and later
// ones are ignored with a warning. Dropping every copy without answering answers notImplemented().
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    void success(const QVariant &result = {}) const;
    void error(const QString &code, const QString &message = {}, const QVariant &details = {}) const;
    void notImplemented() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

using MethodCallHandler = std::function<void(const MethodCall &call, MethodResult result)>;

class MethodChannel {
public:
    MethodChannel(BinaryMessenger *messenger, QString name);

    const QString &name() const { return m_name; }

    // Calls `method` on the channel. Throws MissingPluginException when nothing handles it,
    // PlatformException when the handler reports an error, CodecError for unencodable arguments or
    // a malformed reply.
    QCoro::Task<QVariant> invokeMethod(const QString &method, const QVariant &arguments = {}) const;

    // Handles calls arriving on the channel (platform side). An empty handler unregisters.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

// The platform side's way to push events into a stream.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void success(const QVariant &event) = 0;
    virtual void error(const QString &code, const QString &message = {}, const QVariant &details = {}) = 0;
    virtual void endOfStream() = 0;
};

// Every subscription gets its own onListen call with its own sink, so a stream may have several
// listeners at once; a handler that keeps only the latest sink serves only the latest listener.
struct StreamHandler {
    // Called when a listener subscribes; returns an error to refuse the subscription.
    std::function<std::optional<PlatformException>(const QVariant &arguments,
                                                   std::shared_ptr<EventSink> sink)>
        onListen;
    // Called when the listener cancels (or the module goes away).
    std::function<std::optional<PlatformException>(const QVariant &arguments)> onCancel;
};

// One subscription to an event channel on the module side. Events arrive as signals; destroying the
// object cancels the subscription.
class EventSubscription : public QObject {
    Q_OBJECT
public:
    ~EventSubscription() override;
    void cancel();
    bool isActive() const { return m_active; }

Q_SIGNALS:
    void event(const QVariant &event);
    void error(const QString &code, const QString &message, const QVariant &details);
    // The platform side ended the stream, or the subscription could not start (after error()).
    void done();

private:
    friend class EventChannel;
    EventSubscription(BinaryMessenger *messenger, QString channel, QVariant arguments, QObject *context);
    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    QVariant m_arguments;
    qint64 m_id = 0;
    bool m_active = false;
};

class EventChannel {
public:
    EventChannel(BinaryMessenger *messenger, QString name);

    const QString &name() const { return m_name; }

    // Module side: subscribes. A missing handler surfaces as error("MissingPluginException", ...)
    // followed by done(). Signals only ever arrive on later turns of the event loop, so connecting
    // right after listen() misses nothing. `parent` is a context, not an owner: when it is destroyed
    // the subscription cancels; the returned pointer stays the subscription's only owner.
    std::unique_ptr<EventSubscription> listen(const QVariant &arguments = {},
                                              QObject *parent = nullptr) const;

    // Platform side. An empty handler unregisters.
    void setStreamHandler(std::optional<StreamHandler> handler) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

} // namespace kav::engine
