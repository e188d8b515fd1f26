#pragma once
// Links with the program's own scheme ("kavandor:"), and one running instance per profile. The
// running instance holds a lock file and listens on an owner-only local socket; a second start
// hands its link (or, without one, an empty line) over, the running instance raises its window,
// and the second start exits. The module reads the link that started the program with
// "getInitialLink" and later links from the event channel.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QByteArrayView>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace kav::plugins {

inline constexpr char kDeepLinksChannel[] = "kavandor/deep_links";
inline constexpr char kDeepLinksEventChannel[] = "kavandor/deep_links/events";

// The longest link a second start may hand over, in UTF-8 bytes (its line end not counted).
inline constexpr qsizetype kMaxHandOffLinkBytes = 8192;

// True for a link of the program's scheme ("kavandor", any case) that parses as a URL.
bool isApplicationLink(const QString &link);
// The first application link among `arguments` (the first one, the program, is skipped).
std::optional<QString> applicationLinkFromArguments(const QStringList &arguments);
// The socket the running instance of this profile (the user's data folder) listens on: in
// $XDG_RUNTIME_DIR when that is a private folder of this user, otherwise in a per-user folder of
// mode 700 under the temporary folder. Empty when no private folder can be had. The instance lock
// is the same path with ".lock" appended.
QString deepLinkSocketPath();
// Takes the instance lock of this profile for the life of the process. True when this process
// holds it (now or already); false while another live process holds it.
bool claimInstance();

// What the running instance does with the bytes a second start has sent so far. Only the first
// line counts: one line of strict UTF-8 of at most kMaxHandOffLinkBytes, whitespace around it
// ignored. A longer line or one that is not UTF-8 is refused whole, never cut; an empty line only
// asks for the window; any other line must be an application link. (The decoder drops a leading
// byte order mark, as it does everywhere.)
struct HandOffLine {
    enum class Action {
        Wait,    // no line end yet: wait for more
        Drop,    // no line end within the limit: drop the peer without an answer
        Refuse,  // the line is refused
        Show,    // the line is empty: show the window
        Deliver, // the line is an application link: deliver it and show the window
    };
    Action action = Action::Wait;
    qsizetype consumed = 0; // bytes of `received` taken: the first line with its line end, or none
    QString link;           // the link to deliver (Deliver only)
};
HandOffLine readHandOffLine(QByteArrayView received);

enum class HandOffResult { Accepted, Refused, NoAnswer };
// Hands `link` (nullopt: only "show yourself") to the running instance. A running instance that
// is slow to answer is waited for until `timeoutMs` has passed; a missing socket is tried again
// meanwhile (the other instance may not listen yet).
HandOffResult handOff(const std::optional<QString> &link, int timeoutMs);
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
    // A second start asked this instance to show itself (after its link, if it had one). The
    // plug-in raises the application's visible windows itself.
    void activationRequested();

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
// Called by the program before it opens its window. 0: this process is the profile's one instance
// and goes on starting. 1: another instance runs and took this start's link (or the request to show
// itself); the caller exits with 0. 2: another instance runs but did not answer in time; the caller
// exits with a failure and opens no second window.
extern "C" KAV_EXPORT int KavDeepLinksHandOff(int argc, char **argv);
