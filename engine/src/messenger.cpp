#include "kavengine/messenger.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace kav::engine {

Q_LOGGING_CATEGORY(lcMessenger, "Kavandor.Engine.Messenger")

// One message in flight. `answered` turns true once a reply (real or null) has been scheduled;
// any later answer is ignored, which is what makes the reply exactly-once.
struct BinaryMessenger::Pending {
    QString channel;
    BinaryReply reply;
    bool answered = false;
};

namespace {

// Replies travel through the application object, so a reply already on its way still arrives
// when the messenger goes away in between (and a caller resumed by it may delete the messenger).
void deliverLater(BinaryReply reply, QByteArray bytes)
{
    if (!reply)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop left to deliver on (process shutdown)
    QMetaObject::invokeMethod(
        app,
        [reply = std::move(reply), bytes = std::move(bytes)] {
            try {
                reply(bytes);
            } catch (const std::exception &e) {
                qCWarning(lcMessenger) << "BinaryMessenger: reply callback threw:" << e.what();
            } catch (...) {
                qCWarning(lcMessenger) << "BinaryMessenger: reply callback threw";
            }
        },
        Qt::QueuedConnection);
}

} // namespace

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger()
{
    // Messages not answered yet will never be: their callers get the null ("no handler") reply.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &p : pending) {
        if (p->answered)
            continue;
        p->answered = true;
        deliverLater(std::move(p->reply), QByteArray());
    }
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, BinaryReply reply)
{
    auto pending = std::make_shared<Pending>();
    pending->channel = channel;
    pending->reply = std::move(reply);
    m_pending.append(pending);

    QMetaObject::invokeMethod(
        this,
        [this, pending, message] {
            QPointer<BinaryMessenger> self(this);
            auto answer = [self, pending](const QByteArray &bytes) {
                if (pending->answered) {
                    qCWarning(lcMessenger) << "BinaryMessenger: channel" << pending->channel
                                           << "answered more than once; later answers ignored";
                    return;
                }
                pending->answered = true;
                if (self)
                    self->m_pending.removeOne(pending);
                deliverLater(std::move(pending->reply), bytes);
            };

            const BinaryMessageHandler handler = m_handlers.value(pending->channel);
            if (!handler) {
                answer(QByteArray());
                return;
            }
            try {
                handler(message, answer);
            } catch (const std::exception &e) {
                qCWarning(lcMessenger)
                    << "BinaryMessenger: handler of" << pending->channel << "threw:" << e.what();
                if (!pending->answered)
                    answer(QByteArray());
            } catch (...) {
                qCWarning(lcMessenger) << "BinaryMessenger: handler of" << pending->channel << "threw";
                if (!pending->answered)
                    answer(QByteArray());
            }
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool BinaryMessenger::hasHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

} // namespace kav::engine
