#pragma once
// The binary messenger: named channels between the application module and the plug-ins.
// Delivery is always asynchronous on the one UI thread: a message sent now reaches its handler on a
// later turn of the event loop, and so does the reply. An empty reply (null QByteArray) means "no
// handler" and becomes MissingPluginException on the calling side.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kav::engine {

using BinaryReply = std::function<void(const QByteArray &reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray &message, BinaryReply reply)>;

class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    // Sends a message; `reply` (may be empty) is called exactly once, on a later turn of the event
    // loop, with the handler's reply or a null QByteArray when no handler answers. If the messenger
    // is destroyed first, pending replies are delivered as null.
    void send(const QString &channel, const QByteArray &message, BinaryReply reply = {});

    // Registers (or with an empty handler removes) the handler of a channel. The handler is looked
    // up when a message is delivered, not when it is sent. A handler that never
    // calls its reply leaves the caller waiting; a handler that calls it twice is answered once.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    bool hasHandler(const QString &channel) const;

private:
    QHash<QString, BinaryMessageHandler> m_handlers;
    struct Pending;
    QList<std::shared_ptr<Pending>> m_pending;
    friend struct Pending;
};

} // namespace kav::engine
