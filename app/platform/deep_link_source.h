#pragma once
// The links that open the application (scheme "kavandor"): the one it was started with, and a stream
// of links handed over later while it runs.
#include <kavengine/channels.h>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

namespace kav::app {

class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DeepLinkSource() override;

    // The link the application was started with, if any.
    QCoro::Task<std::optional<QUrl>> initialLink() const;
    // Starts delivery of later links (linkReceived); a second call while listening does nothing.
    void listen();
    void cancel();
    bool isListening() const;

Q_SIGNALS:
    void linkReceived(const QUrl &link);
    // A stream error, or the subscription could not start (code "MissingPluginException" without plug-in).
    void streamError(const QString &code, const QString &message);

private:
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

} // namespace kav::app
