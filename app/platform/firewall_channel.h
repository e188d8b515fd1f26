#pragma once
// The client of the native firewall engine ("com.nexwal.kavandor/firewall", with its connection
// events on "com.nexwal.kavandor/firewall_events") and of the content filter's block-list sync
// ("com.kav.andor/content_filter"). No plug-in serves these channels on the desktop, so every call
// fails there as a missing handler. Failures come out as FirewallChannelError in two classes: no
// handler and a platform error; a malformed reply stays engine::CodecError.
#include <kavengine/channels.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace kav::app {

enum class FirewallChannelFailure { missingHandler, platformError };

class FirewallChannelError : public std::runtime_error {
public:
    FirewallChannelError(FirewallChannelFailure failure, QString method, QString code, QString message);
    FirewallChannelFailure failure() const { return m_failure; }
    const QString &method() const { return m_method; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // The message, or the code when the platform gave no message.
    QString messageOrCode() const { return m_message.isEmpty() ? m_code : m_message; }

private:
    FirewallChannelFailure m_failure;
    QString m_method;
    QString m_code;
    QString m_message;
};

class FirewallChannel {
public:
    static constexpr const char *kName = "com.nexwal.kavandor/firewall";
    static constexpr const char *kEvents = "com.nexwal.kavandor/firewall_events";
    static constexpr const char *kContentFilter = "com.kav.andor/content_filter";

    // "initialize", "enable", "disable": their answers are ignored.
    static QCoro::Task<> initialize();
    static QCoro::Task<> enable();
    static QCoro::Task<> disable();
    // "updateBlockLists" with {"domains", "ips"}.
    static QCoro::Task<> updateBlockLists(QStringList domains, QStringList ips);
    // "syncBlocklist" on the content filter channel with {"domains", "ips"}.
    static QCoro::Task<> syncContentFilter(QStringList domains, QStringList ips);
    // Subscribes to the engine's connection events (one map per connection).
    static std::unique_ptr<engine::EventSubscription> listenToConnections(QObject *context);
};

} // namespace kav::app
