#pragma once
// A fake plug-in on one method channel: answers each method from a table (a method without an answer
// is not implemented, which the caller sees as a missing handler) and records the calls.
#include <kavengine/channels.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kav::test {

struct FakeChannelHandler {
    engine::MethodChannel channel;
    QList<engine::MethodCall> calls;
    QHash<QString, std::function<void(const engine::MethodCall &, engine::MethodResult)>> answers;

    FakeChannelHandler(engine::BinaryMessenger *messenger, const QString &name) : channel(messenger, name)
    {
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            calls << call;
            if (auto it = answers.constFind(call.method); it != answers.cend())
                (*it)(call, result);
            else
                result.notImplemented();
        });
    }
    ~FakeChannelHandler() { channel.setMethodCallHandler({}); }
    void answer(const QString &method, const QVariant &value)
    {
        answers.insert(method,
                       [value](const engine::MethodCall &, engine::MethodResult r) { r.success(value); });
    }
    void fail(const QString &method, const QString &code, const QString &message)
    {
        answers.insert(method, [code, message](const engine::MethodCall &, engine::MethodResult r) {
            r.error(code, message);
        });
    }
};

// The short name, except in a test that also uses the fake backend, whose request handler type has it
// (such a test defines KAV_TEST_CHANNEL_HANDLER_LONG_NAME and says FakeChannelHandler).
#ifndef KAV_TEST_CHANNEL_HANDLER_LONG_NAME
using FakeHandler = FakeChannelHandler;
#endif

} // namespace kav::test
