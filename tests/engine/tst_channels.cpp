// The binary messenger and the method and event channels over it: asynchronous delivery,
// exactly-once replies, the three distinct failure kinds of a method call, and the life cycle of an
// event stream from listen to end or cancel.
#include <kavengine/channels.h>

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>

using namespace kav::engine;

namespace {

const QString kChannel = QStringLiteral("test/channel");

struct Outcome {
    enum Kind { Value, Platform, Missing, Codec } kind = Value;
    QVariant value;
    QString code;
    QString message;
    QVariant details;
};

QCoro::Task<Outcome> capture(QCoro::Task<QVariant> task)
{
    Outcome outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const PlatformException &e) {
        outcome = {Outcome::Platform, {}, e.code(), e.message(), e.details()};
    } catch (const MissingPluginException &e) {
        outcome = {Outcome::Missing, {}, {}, e.message(), {}};
    } catch (const CodecError &e) {
        outcome = {Outcome::Codec, {}, {}, QString::fromUtf8(e.what()), {}};
    }
    co_return outcome;
}

Outcome call(const MethodChannel &channel, const QString &method, const QVariant &arguments = {})
{
    return QCoro::waitFor(capture(channel.invokeMethod(method, arguments)));
}

bool spin(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 2000);
}

// Runs the event loop for a few turns, long enough for anything queued now to settle.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct RecordedStream {
    QVariantList events;
    QStringList errors;
    int done = 0;
    QStringList order;

    void attach(EventSubscription *subscription)
    {
        QObject::connect(subscription, &EventSubscription::event, [this](const QVariant &v) {
            events << v;
            order << QStringLiteral("event");
        });
        QObject::connect(subscription, &EventSubscription::error,
                         [this](const QString &code, const QString &, const QVariant &) {
                             errors << code;
                             order << QStringLiteral("error");
                         });
        QObject::connect(subscription, &EventSubscription::done, [this] {
            ++done;
            order << QStringLiteral("done");
        });
    }
};

} // namespace

class TestChannels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messengerDeliversOnLaterTurns();
    void messengerWithoutHandlerRepliesNull();
    void messengerRepliesExactlyOnce();
    void messengerDestroyedAnswersPendingWithNull();

    void methodCallOutcomes_data();
    void methodCallOutcomes();
    void methodCallCarriesMethodAndArguments();
    void methodResultFirstAnswerWins();
    void unencodableArgumentsThrowCodecError();

    void eventStreamDeliversEventsErrorsAndEnd();
    void destroyingSubscriptionCancelsOnPlatformSide();
    void streamEndedWhileListeningIsNotCancelled();
    void contextDestroyedCancels();
    void missingStreamHandler();
    void refusedSubscription();
    void subscriptionsAreIndependent();
};

void TestChannels::messengerDeliversOnLaterTurns()
{
    BinaryMessenger messenger;
    bool handled = false;
    BinaryReply pendingReply;
    messenger.setMessageHandler(kChannel, [&](const QByteArray &message, BinaryReply reply) {
        handled = true;
        QCOMPARE(message, QByteArray("ping"));
        pendingReply = reply;
    });
    QByteArray answer;
    int replies = 0;
    messenger.send(kChannel, "ping", [&](const QByteArray &bytes) {
        answer = bytes;
        ++replies;
    });
    QVERIFY(!handled); // not inside send()
    QVERIFY(spin([&] { return handled; }));
    pendingReply("pong");
    QCOMPARE(replies, 0); // not inside reply()
    QVERIFY(spin([&] { return replies == 1; }));
    QCOMPARE(answer, QByteArray("pong"));
}

void TestChannels::messengerWithoutHandlerRepliesNull()
{
    BinaryMessenger messenger;
    messenger.setMessageHandler(kChannel, [](const QByteArray &, BinaryReply reply) { reply("x"); });
    messenger.setMessageHandler(kChannel, {});
    QVERIFY(!messenger.hasHandler(kChannel));
    int replies = 0;
    QByteArray answer("not called");
    messenger.send(kChannel, "ping", [&](const QByteArray &bytes) {
        answer = bytes;
        ++replies;
    });
    QCOMPARE(replies, 0);
    QVERIFY(spin([&] { return replies == 1; }));
    QVERIFY(answer.isNull());
}

void TestChannels::messengerRepliesExactlyOnce()
{
    BinaryMessenger messenger;
    messenger.setMessageHandler(kChannel, [](const QByteArray &, BinaryReply reply) {
        reply("first");
        reply("second");
    });
    QByteArrayList answers;
    messenger.send(kChannel, "ping", [&](const QByteArray &bytes) { answers << bytes; });
    QVERIFY(spin([&] { return !answers.isEmpty(); }));
    settle();
    QCOMPARE(answers, QByteArrayList{"first"});
}

void TestChannels::messengerDestroyedAnswersPendingWithNull()
{
    auto messenger = std::make_unique<BinaryMessenger>();
    BinaryReply kept;
    messenger->setMessageHandler(kChannel, [&](const QByteArray &, BinaryReply reply) { kept = reply; });
    QByteArrayList answers;
    messenger->send(kChannel, "handled, never answered", [&](const QByteArray &b) { answers << b; });
    QVERIFY(spin([&] { return bool(kept); }));
    messenger->send(kChannel, "never delivered", [&](const QByteArray &b) { answers << b; });
    messenger.reset();
    QVERIFY(spin([&] { return answers.size() == 2; }));
    QVERIFY(answers[0].isNull());
    QVERIFY(answers[1].isNull());
    kept("too late"); // the messenger is gone: ignored, no crash
    settle();
    QCOMPARE(answers.size(), 2);
}

namespace {
enum class Behaviour { Success, Error, NotImplemented, DropResult, Throws, NoHandler, MalformedReply };
}

void TestChannels::methodCallOutcomes_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");

    QTest::newRow("success") << int(Behaviour::Success) << int(Outcome::Value) << QString();
    QTest::newRow("platform error") << int(Behaviour::Error) << int(Outcome::Platform)
                                    << QStringLiteral("DENIED");
    QTest::newRow("not implemented") << int(Behaviour::NotImplemented) << int(Outcome::Missing) << QString();
    QTest::newRow("result dropped") << int(Behaviour::DropResult) << int(Outcome::Missing) << QString();
    QTest::newRow("handler throws") << int(Behaviour::Throws) << int(Outcome::Platform)
                                    << QStringLiteral("THROWN");
    QTest::newRow("no handler") << int(Behaviour::NoHandler) << int(Outcome::Missing) << QString();
    QTest::newRow("malformed reply") << int(Behaviour::MalformedReply) << int(Outcome::Codec) << QString();
}

void TestChannels::methodCallOutcomes()
{
    QFETCH(int, behaviour);
    QFETCH(int, kind);
    QFETCH(QString, code);

    BinaryMessenger messenger;
    MethodChannel channel(&messenger, kChannel);
    const auto b = Behaviour(behaviour);
    if (b == Behaviour::MalformedReply) {
        messenger.setMessageHandler(kChannel,
                                    [](const QByteArray &, BinaryReply reply) { reply("\x07\x7f"); });
    } else if (b != Behaviour::NoHandler) {
        channel.setMethodCallHandler([b](const MethodCall &, MethodResult result) {
            switch (b) {
            case Behaviour::Success:
                result.success(QVariantMap{{QStringLiteral("ok"), true}});
                break;
            case Behaviour::Error:
                result.error(QStringLiteral("DENIED"), QStringLiteral("no access"), 42);
                break;
            case Behaviour::NotImplemented:
                result.notImplemented();
                break;
            case Behaviour::Throws:
                throw PlatformException(QStringLiteral("THROWN"), QStringLiteral("from handler"));
            default:
                break; // result dropped unanswered
            }
        });
    }

    const Outcome outcome = call(channel, QStringLiteral("doIt"));
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(outcome.code, code);
    if (b == Behaviour::Success)
        QCOMPARE(outcome.value, QVariant(QVariantMap{{QStringLiteral("ok"), true}}));
    if (b == Behaviour::Error) {
        QCOMPARE(outcome.message, QStringLiteral("no access"));
        QCOMPARE(outcome.details, QVariant(42));
    }
    if (b == Behaviour::NoHandler)
        QVERIFY2(outcome.message.contains(kChannel) && outcome.message.contains(QStringLiteral("doIt")),
                 qPrintable(outcome.message));
}

void TestChannels::methodCallCarriesMethodAndArguments()
{
    BinaryMessenger messenger;
    MethodChannel channel(&messenger, kChannel);
    MethodCall received;
    channel.setMethodCallHandler([&](const MethodCall &c, MethodResult result) {
        received = c;
        result.success(c.arguments);
    });
    const QVariant arguments =
        QVariantMap{{QStringLiteral("big"), qlonglong(1) << 40}, {QStringLiteral("small"), 1}};
    const Outcome outcome = call(channel, QStringLiteral("echo"), arguments);
    QCOMPARE(received.method, QStringLiteral("echo"));
    QCOMPARE(received.arguments, arguments);
    QCOMPARE(outcome.value, arguments);
    QCOMPARE(outcome.value.toMap().value(QStringLiteral("small")).metaType().id(), int(QMetaType::Int));
}

void TestChannels::methodResultFirstAnswerWins()
{
    BinaryMessenger messenger;
    MethodChannel channel(&messenger, kChannel);
    std::optional<MethodResult> kept;
    channel.setMethodCallHandler([&](const MethodCall &, MethodResult result) {
        MethodResult copy = result;
        copy.success(1);
        result.error(QStringLiteral("LATE"));
        kept = result;
    });
    const Outcome outcome = call(channel, QStringLiteral("m"));
    QCOMPARE(int(outcome.kind), int(Outcome::Value));
    QCOMPARE(outcome.value, QVariant(1));
    kept->notImplemented();
    kept.reset(); // the last copy going away must not answer a second time
    settle();
}

void TestChannels::unencodableArgumentsThrowCodecError()
{
    BinaryMessenger messenger;
    MethodChannel channel(&messenger, kChannel);
    bool called = false;
    channel.setMethodCallHandler([&](const MethodCall &, MethodResult result) {
        called = true;
        result.success();
    });
    const Outcome outcome = call(channel, QStringLiteral("m"), QVariant(QPoint(1, 2)));
    QCOMPARE(int(outcome.kind), int(Outcome::Codec));
    settle();
    QVERIFY(!called);
}

void TestChannels::eventStreamDeliversEventsErrorsAndEnd()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    std::shared_ptr<EventSink> sink;
    QVariant listenArguments;
    int cancels = 0;
    channel.setStreamHandler(StreamHandler{
        [&](const QVariant &arguments, std::shared_ptr<EventSink> s) -> std::optional<PlatformException> {
            listenArguments = arguments;
            sink = s;
            return std::nullopt;
        },
        [&](const QVariant &) -> std::optional<PlatformException> {
            ++cancels;
            return std::nullopt;
        }});

    auto subscription = channel.listen(QStringLiteral("filter"));
    RecordedStream stream;
    stream.attach(subscription.get());
    QVERIFY(subscription->isActive());
    QVERIFY(spin([&] { return bool(sink); }));
    QCOMPARE(listenArguments, QVariant(QStringLiteral("filter")));

    sink->success(1);
    sink->error(QStringLiteral("GLITCH"), QStringLiteral("transient"));
    sink->success(QVariantMap{{QStringLiteral("n"), 2}});
    sink->endOfStream();
    sink->success(3); // after the end: dropped
    QVERIFY(spin([&] { return stream.done == 1; }));
    settle();

    QCOMPARE(stream.events, (QVariantList{1, QVariantMap{{QStringLiteral("n"), 2}}}));
    QCOMPARE(stream.errors, QStringList{QStringLiteral("GLITCH")});
    QCOMPARE(stream.order, (QStringList{"event", "error", "event", "done"}));
    QVERIFY(!subscription->isActive());
    subscription.reset();
    settle();
    QCOMPARE(cancels, 0); // an ended stream is not cancelled again
}

void TestChannels::destroyingSubscriptionCancelsOnPlatformSide()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    std::shared_ptr<EventSink> sink;
    QVariantList cancelArguments;
    channel.setStreamHandler(StreamHandler{
        [&](const QVariant &, std::shared_ptr<EventSink> s) -> std::optional<PlatformException> {
            sink = s;
            return std::nullopt;
        },
        [&](const QVariant &arguments) -> std::optional<PlatformException> {
            cancelArguments << arguments;
            return std::nullopt;
        }});

    auto subscription = channel.listen(QStringLiteral("args"));
    QVERIFY(spin([&] { return bool(sink); }));
    subscription.reset();
    QVERIFY(spin([&] { return cancelArguments.size() == 1; }));
    QCOMPARE(cancelArguments.first(), QVariant(QStringLiteral("args")));
    sink->success(1); // no listener any more: nothing to deliver, no crash
    settle();
    QCOMPARE(cancelArguments.size(), 1);
}

void TestChannels::streamEndedWhileListeningIsNotCancelled()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    int listens = 0;
    int cancels = 0;
    channel.setStreamHandler(StreamHandler{
        [&](const QVariant &, std::shared_ptr<EventSink> sink) -> std::optional<PlatformException> {
            ++listens;
            sink->success(1);
            sink->endOfStream(); // a one-shot stream, finished before listen is answered
            return std::nullopt;
        },
        [&](const QVariant &) -> std::optional<PlatformException> {
            ++cancels;
            return std::nullopt;
        }});

    // Dropped before the end arrives, so the module side still sends cancel.
    auto subscription = channel.listen();
    subscription.reset();
    settle();
    QCOMPARE(listens, 1);
    QCOMPARE(cancels, 0); // the platform side does not cancel a stream that already ended
}

void TestChannels::contextDestroyedCancels()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    std::shared_ptr<EventSink> sink;
    int cancels = 0;
    channel.setStreamHandler(StreamHandler{
        [&](const QVariant &, std::shared_ptr<EventSink> s) -> std::optional<PlatformException> {
            sink = s;
            return std::nullopt;
        },
        [&](const QVariant &) -> std::optional<PlatformException> {
            ++cancels;
            return std::nullopt;
        }});

    auto context = std::make_unique<QObject>();
    auto subscription = channel.listen({}, context.get());
    RecordedStream stream;
    stream.attach(subscription.get());
    QVERIFY(spin([&] { return bool(sink); }));
    context.reset();
    QVERIFY(!subscription->isActive());
    QVERIFY(spin([&] { return cancels == 1; }));
    sink->success(1);
    settle();
    QVERIFY(stream.events.isEmpty());
    subscription.reset(); // still owned here after its context went: no double delete
}

void TestChannels::missingStreamHandler()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    auto subscription = channel.listen();
    RecordedStream stream;
    stream.attach(subscription.get());
    QVERIFY(spin([&] { return stream.done == 1; }));
    QCOMPARE(stream.order, (QStringList{"error", "done"}));
    QCOMPARE(stream.errors, QStringList{QStringLiteral("MissingPluginException")});
    QVERIFY(!subscription->isActive());

    // The same with no messenger at all.
    EventChannel orphan(nullptr, kChannel);
    auto orphanSubscription = orphan.listen();
    RecordedStream orphanStream;
    orphanStream.attach(orphanSubscription.get());
    QVERIFY(spin([&] { return orphanStream.done == 1; }));
    QCOMPARE(orphanStream.errors, QStringList{QStringLiteral("MissingPluginException")});
}

void TestChannels::refusedSubscription()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    int cancels = 0;
    channel.setStreamHandler(
        StreamHandler{[](const QVariant &, std::shared_ptr<EventSink>) -> std::optional<PlatformException> {
                          return PlatformException(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("no"));
                      },
                      [&](const QVariant &) -> std::optional<PlatformException> {
                          ++cancels;
                          return std::nullopt;
                      }});
    auto subscription = channel.listen();
    RecordedStream stream;
    stream.attach(subscription.get());
    QVERIFY(spin([&] { return stream.done == 1; }));
    QCOMPARE(stream.errors, QStringList{QStringLiteral("PERMISSION_DENIED")});
    subscription.reset();
    settle();
    QCOMPARE(cancels, 0);
}

void TestChannels::subscriptionsAreIndependent()
{
    BinaryMessenger messenger;
    EventChannel channel(&messenger, kChannel);
    QMap<QString, std::shared_ptr<EventSink>> sinks;
    QVariantList cancelled;
    channel.setStreamHandler(StreamHandler{
        [&](const QVariant &arguments, std::shared_ptr<EventSink> s) -> std::optional<PlatformException> {
            sinks.insert(arguments.toString(), s);
            return std::nullopt;
        },
        [&](const QVariant &arguments) -> std::optional<PlatformException> {
            cancelled << arguments;
            return std::nullopt;
        }});

    auto first = channel.listen(QStringLiteral("first"));
    auto second = channel.listen(QStringLiteral("second"));
    RecordedStream firstStream, secondStream;
    firstStream.attach(first.get());
    secondStream.attach(second.get());
    QVERIFY(spin([&] { return sinks.size() == 2; }));

    sinks[QStringLiteral("first")]->success(1);
    sinks[QStringLiteral("second")]->success(2);
    QVERIFY(spin([&] { return firstStream.events.size() == 1 && secondStream.events.size() == 1; }));
    QCOMPARE(firstStream.events, QVariantList{1});
    QCOMPARE(secondStream.events, QVariantList{2});

    first.reset();
    QVERIFY(spin([&] { return cancelled.size() == 1; }));
    QCOMPARE(cancelled, QVariantList{QStringLiteral("first")});
    sinks[QStringLiteral("second")]->success(3);
    QVERIFY(spin([&] { return secondStream.events.size() == 2; }));
}

QTEST_GUILESS_MAIN(TestChannels)
#include "tst_channels.moc"
