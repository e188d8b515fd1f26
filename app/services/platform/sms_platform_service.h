#pragma once
// The bridge between SMS protection and a native SMS component on the channel "com.kav.andor/sms".
// On a platform with an inbox the native side pushes received messages ("onSmsReceived") and block
// requests ("blockSender"). This desktop build has no SMS inbox: the bridge reports itself
// unsupported, its outgoing operations never touch the channel, and pasting text into the Check tab
// is the working path. The incoming side is served all the same.
#include "models/sms_inbox.h"

#include <kavengine/codec.h>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace kav::app {

// The platform cannot give access to an SMS inbox; `message` says why.
class SmsPlatformUnavailableException : public std::runtime_error {
public:
    explicit SmsPlatformUnavailableException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// What the bridge hands incoming messages and block requests to (the SMS provider).
class SmsMessageSink {
public:
    virtual ~SmsMessageSink() = default;
    virtual void addMessage(const SmsMessage &message) = 0;
    virtual QCoro::Task<std::optional<SmsAnalysisResult>> analyzeMessage(QString id) = 0;
    virtual QCoro::Task<> blockSender(QString sender) = 0;
};

class SmsPlatformService : public QObject {
    Q_OBJECT
public:
    static inline const QString ChannelName = QStringLiteral("com.kav.andor/sms");

    // The process-wide bridge; its channel handler is registered when it is first used.
    static SmsPlatformService &instance();
    // Tests: a bridge over the current platform messenger (not the shared one).
    explicit SmsPlatformService(QObject *parent = nullptr);
    ~SmsPlatformService() override;

    bool isSupported() const { return false; }
    QString unsupportedReason() const;

    // Binds `sink` (on every call); the first call also logs the start line.
    QCoro::Task<> init(SmsMessageSink *sink);
    // Drops `sink` when it is the bound one (a provider going away).
    void unbind(SmsMessageSink *sink);
    QCoro::Task<> updateSettings(bool autoBlockDangerous, bool notifyOnThreat, bool protectionEnabled);
    // Always throws SmsPlatformUnavailableException here.
    QCoro::Task<> requestSmsPermission();

    // One incoming channel call; the reply is always null and failures are only logged.
    QCoro::Task<QVariant> handleMethodCall(engine::MethodCall call);

Q_SIGNALS:
    // Every message received over the channel.
    void smsReceived(const kav::app::SmsMessage &message);

private:
    QCoro::Task<> onSmsReceived(QVariant arguments);
    QCoro::Task<> onBlockSender(QVariant arguments);
    QCoro::Task<std::optional<SmsAnalysisResult>> analyzeMessageDirect(SmsMessage message);

    SmsMessageSink *m_sink = nullptr;
    bool m_initialized = false;
};

} // namespace kav::app
