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

struct FakeHandler {
    engine::MethodChannel channel;
    QList<engine::MethodCall> calls;
    QHash<QString, std::function<void(const engine::MethodCall &, engine::MethodResult)>> answers;

    FakeHandler(engine::BinaryMessenger *messenger, const QString &name) : channel(messenger, name)
    {
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            calls << call;
            if (auto it = answers.constFind(call.method); it != answers.cend())
                (*it)(call, result);
            else
                result.notImplemented();
        });
    }
    ~FakeHandler() { channel.setMethodCallHandler({}); }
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

} // namespace kav::test
