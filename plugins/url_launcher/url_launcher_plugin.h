#pragma once
// Opens links with the desktop's handlers. "canLaunch" is true when a handler is registered for the
// link's scheme (asked of `xdg-mime query default x-scheme-handler/<scheme>`); "launch" opens the link
// through QDesktopServices and answers false when no handler is registered or opening failed.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QObject>
#include <QUrl>

#include <functional>

namespace kav::plugins {

inline constexpr char kUrlLauncherChannel[] = "kavandor/url_launcher";

// True for a scheme that may go into a handler query: [a-z][a-z0-9+.-]*.
bool isValidScheme(const QString &scheme);

class UrlLauncherPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    explicit UrlLauncherPlugin(engine::BinaryMessenger *messenger, QObject *parent = nullptr);
    ~UrlLauncherPlugin() override;

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    // Whether the desktop names a default handler for `handlerType` (a content type).
    void queryHandler(const QString &handlerType, std::function<void(bool)> done);

    engine::MethodChannel m_channel;
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavUrlLauncherPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
