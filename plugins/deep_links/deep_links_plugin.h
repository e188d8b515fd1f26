#pragma once
// Links with the program's own scheme ("kavandor:"). The running instance listens on an owner-only
// local socket; a second start with a link hands the link over and exits. The module reads the
// link that started the program with "getInitialLink" and later links from the event channel.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace kav::plugins {

inline constexpr char kDeepLinksChannel[] = "kavandor/deep_links";
inline constexpr char kDeepLinksEventChannel[] = "kavandor/deep_links/events";

// True for a link of the program's scheme ("kavandor", any case) that parses as a URL.
bool isApplicationLink(const QString &link);
// The first application link among `arguments` (the first one, the program, is skipped).
std::optional<QString> applicationLinkFromArguments(const QStringList &arguments);
// The socket the running instance listens on: in $XDG_RUNTIME_DIR when that is a private folder of
// this user, otherwise in a per-user folder of mode 700 under the temporary folder. Empty when no
// private folder can be had.
QString deepLinkSocketPath();
// Hands `link` to the running instance. True only when that instance accepted it.
bool handOffLink(const QString &link, int timeoutMs = 3000);

class DeepLinksPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    // `arguments` are the process arguments (the initial link is taken from them).
    DeepLinksPlugin(engine::BinaryMessenger *messenger, const QStringList &arguments,
                    QObject *parent = nullptr);
    ~DeepLinksPlugin() override;

    bool isListening() const { return m_server && m_server->isListening(); }
    std::optional<QString> initialLink() const { return m_initialLink; }

Q_SIGNALS:
    // A link accepted from a second start (before it is delivered on the stream).
    void linkReceived(const QString &link);

private:
    void startServer();
    void onNewConnection();
    void deliver(const QString &link);
    void readLink(QLocalSocket *socket);

    engine::MethodChannel m_channel;
    engine::EventChannel m_events;
    std::optional<QString> m_initialLink;
    std::unique_ptr<QLocalServer> m_server;
    // Every listener's sink; the engine holds the only strong reference, so a cancelled one expires.
    QList<std::weak_ptr<engine::EventSink>> m_sinks;
    QStringList m_pending; // links that arrived while nobody listened
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavDeepLinksPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
// Called by the program before it opens its window: when the arguments carry an application link and
// another instance runs, the link is handed to it and 1 is returned (the caller then exits with 0).
// Otherwise 0: this process goes on starting.
extern "C" KAV_EXPORT int KavDeepLinksHandOff(int argc, char **argv);
