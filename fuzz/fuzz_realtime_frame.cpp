// The realtime stream's frame handler on arbitrary text frames. Properties beyond "no crash": a
// frame yields at most one event, and the same frame re-encoded (compact JSON) yields the same
// events; an event read from a frame reads the same from the frame rebuilt around its own data.
#include "fuzz_support.h"

#include "core/clock.h"
#include "services/realtime/threat_event.h"
#include "services/realtime/web_socket_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace kav::app;

namespace {

QList<ThreatEvent> eventsOf(WebSocketService &service, const QString &frame)
{
    QList<ThreatEvent> events;
    const auto connection = QObject::connect(&service, &WebSocketService::messageStream,
                                             [&events](const ThreatEvent &event) { events.append(event); });
    service.handleTextMessage(frame);
    QObject::disconnect(connection);
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static ManualClock clock; // a frame without a timestamp is stamped "now": keep it fixed
    static ScopedClock scoped(clock);
    static WebSocketService *service = new WebSocketService; // never connected: frames come from here

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString frame = QString::fromUtf8(bytes);
    const QList<ThreatEvent> events = eventsOf(*service, frame);
    kav::fuzz::check(events.size() <= 1, "one frame gave several events");

    const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8());
    if (!document.isObject()) {
        kav::fuzz::check(events.isEmpty(), "a frame that is no JSON object gave an event");
        return 0;
    }
    const QString compact = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    kav::fuzz::check(eventsOf(*service, compact) == events, "re-encoded frame gave other events");

    if (!events.isEmpty()) {
        // The event's data alone, under a plain "threat" frame, reads to the same event.
        const QJsonObject object = document.object();
        const QJsonValue inner = object.value(QLatin1String("data"));
        const QJsonObject body = inner.isObject() ? inner.toObject() : object;
        QJsonObject rebuilt{{QStringLiteral("type"), QStringLiteral("threat")},
                            {QStringLiteral("data"), body}};
        const ThreatEvent again = ThreatEvent::fromFrame(rebuilt);
        kav::fuzz::check(again == events.first(), "the event's own data read differently");
    }
    return 0;
}
