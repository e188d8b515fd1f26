#include "plugin_registrant.h"

#include "cloud_core/cloud_core_plugin.h"

#include <kavengine/engine.h>
#include <kavengine/messenger.h>
#include <kavengine/module.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

// The registration entries of the plug-in libraries beside the program.
extern "C" {
KAV_EXPORT void KavDeepLinksPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavConnectivityPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavSecureStoragePluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavLocalAuthPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavPermissionsPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavSimInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavUrlLauncherPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavNetworkInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
}

namespace kav::host {

namespace {
// A plug-in linked into the program is registered at start. One that pulls in large libraries
// nothing needs at start (sound, positioning, security keys) is loaded from its library beside the
// program when its channel is first used; until then its channel answers by loading it.
struct LazyLibrary {
    const char *fileName;
    const char *registerSymbol;
    const char *channel;
};

struct PluginEntry {
    const char *registrationName;
    void (*registerWithRegistrar)(kav::engine::PluginRegistrar *registrar);
    LazyLibrary lazy = {};
};

// The plug-ins in their fixed registration order.
const PluginEntry kPlugins[] = {
    {"DeepLinksPlugin", KavDeepLinksPluginRegisterWithRegistrar},
    {"AudioPlaybackPlugin",
     nullptr,
     {"libkav_plugin_audio_playback.so", "KavAudioPlaybackPluginRegisterWithRegistrar",
      "kavandor/audio_playback"}},
    {"ConnectivityPlugin", KavConnectivityPluginRegisterWithRegistrar},
    {"CloudCorePlugin", KavCloudCorePluginRegisterWithRegistrar},
    {"SecureStoragePlugin", KavSecureStoragePluginRegisterWithRegistrar},
    {"GeolocationPlugin",
     nullptr,
     {"libkav_plugin_geolocation.so", "KavGeolocationPluginRegisterWithRegistrar", "kavandor/geolocation"}},
    {"LocalAuthPlugin", KavLocalAuthPluginRegisterWithRegistrar},
    {"PasskeysPlugin",
     nullptr,
     {"libkav_plugin_passkeys.so", "KavPasskeysPluginRegisterWithRegistrar", "kavandor/passkeys"}},
    {"PermissionsPlugin", KavPermissionsPluginRegisterWithRegistrar},
    {"SimInfoPlugin", KavSimInfoPluginRegisterWithRegistrar},
    {"UrlLauncherPlugin", KavUrlLauncherPluginRegisterWithRegistrar},
    // Linked, not lazy: Qt D-Bus is in the process from the start anyway (the keyring's client).
    {"NetworkInfoPlugin", KavNetworkInfoPluginRegisterWithRegistrar},
};

// The folders a plug-in library is looked for in: the program's, then the engine library's (the
// same folder once installed; the build's output folder for test programs).
QStringList pluginFolders()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    Dl_info info{};
    if (dladdr(&kav::engine::EngineView::staticMetaObject, &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return folders;
}

using RegisterFunction = void (*)(kav::engine::PluginRegistrar *);

RegisterFunction loadLazy(const LazyLibrary &lazy)
{
    for (const QString &folder : pluginFolders()) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(lazy.fileName));
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (auto entry = reinterpret_cast<RegisterFunction>(library.resolve(lazy.registerSymbol)))
            return entry;
        qWarning().noquote()
            << QStringLiteral("Plug-in library %1 not loaded: %2").arg(path, library.errorString());
        return nullptr;
    }
    qWarning().noquote() << QStringLiteral("Plug-in library %1 not found").arg(QLatin1String(lazy.fileName));
    return nullptr;
}

void registerLazily(kav::engine::PluginRegistrar *registrar, const LazyLibrary &lazy)
{
    kav::engine::BinaryMessenger *messenger = registrar->messenger();
    const QString channel = QString::fromLatin1(lazy.channel);
    messenger->setMessageHandler(channel, [registrar, messenger, channel,
                                           lazy](const QByteArray &message, kav::engine::BinaryReply reply) {
        // Only the first message gets here: the plug-in replaces this handler with its own.
        messenger->setMessageHandler(channel, {});
        if (RegisterFunction entry = loadLazy(lazy))
            entry(registrar);
        if (!messenger->hasHandler(channel)) {
            reply(QByteArray()); // as for a channel nobody answers
            return;
        }
        messenger->send(channel, message, std::move(reply));
    });
}
} // namespace

void RegisterPlugins(kav::engine::Engine *engine)
{
    for (const auto &entry : kPlugins) {
        kav::engine::PluginRegistrar *registrar =
            engine->registrarForPlugin(QString::fromLatin1(entry.registrationName));
        if (entry.registerWithRegistrar)
            entry.registerWithRegistrar(registrar);
        else if (entry.lazy.fileName)
            registerLazily(registrar, entry.lazy);
    }
}

QStringList RegisteredPluginNames()
{
    QStringList names;
    for (const auto &entry : kPlugins) {
        if (entry.registrationName)
            names << QString::fromLatin1(entry.registrationName);
    }
    return names;
}

} // namespace kav::host
