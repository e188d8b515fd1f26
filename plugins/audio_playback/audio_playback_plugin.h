#pragma once
// Plays WAV sounds: "play" starts a player and answers its id once the sound is playing; "stop",
// "setVolume" and "release" act on that id. Without an audio output device every "play" fails.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

namespace kav::plugins {

inline constexpr char kAudioPlaybackChannel[] = "kavandor/audio_playback";

class AudioPlaybackPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    // `hasAudioOutput` answers whether the system has an output device (tests replace it).
    explicit AudioPlaybackPlugin(engine::BinaryMessenger *messenger,
                                 std::function<bool()> hasAudioOutput = {}, QObject *parent = nullptr);
    ~AudioPlaybackPlugin() override;

    int playerCount() const { return int(m_players.size()); }

private:
    struct Player;
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void play(const QVariantMap &args, const engine::MethodResult &result);

    engine::MethodChannel m_channel;
    std::function<bool()> m_hasAudioOutput;
    QHash<int, std::shared_ptr<Player>> m_players;
    int m_nextId = 1;
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void
KavAudioPlaybackPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
