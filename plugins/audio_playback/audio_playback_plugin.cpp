#include "audio_playback/audio_playback_plugin.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <cmath>

Q_LOGGING_CATEGORY(lcAudio, "Kavandor.Audio")

namespace kav::plugins {

namespace {
constexpr int kStartTimeoutMs = 5000;
constexpr qsizetype kMaxWavBytes = 64 * 1024 * 1024;

bool looksLikeWav(const QByteArray &bytes)
{
    return bytes.size() >= 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
}

void invalidArgument(const engine::MethodResult &result, const QString &message)
{
    result.error(QStringLiteral("INVALID_ARGUMENT"), message);
}

// A volume in 0..1, or NaN when the value is not a number in that range.
double volumeOf(const QVariant &value)
{
    bool ok = false;
    const double volume = value.toDouble(&ok);
    return ok && volume >= 0.0 && volume <= 1.0 ? volume : std::nan("");
}
} // namespace

struct AudioPlaybackPlugin::Player {
    // Declared so that the player goes first: it still points at its output and its source device.
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QAudioOutput> output;
    std::unique_ptr<QMediaPlayer> player;
    ~Player()
    {
        if (player)
            player->stop();
        player.reset();
    }
};

AudioPlaybackPlugin::AudioPlaybackPlugin(engine::BinaryMessenger *messenger,
                                         std::function<bool()> hasAudioOutput, QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kAudioPlaybackChannel)),
      m_hasAudioOutput(hasAudioOutput ? std::move(hasAudioOutput)
                                      : [] { return !QMediaDevices::audioOutputs().isEmpty(); })
{
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

AudioPlaybackPlugin::~AudioPlaybackPlugin()
{
    m_channel.setMethodCallHandler({});
    m_players.clear();
}

void AudioPlaybackPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    const QVariantMap args = call.arguments.toMap();
    if (call.method == u"play") {
        play(args, result);
        return;
    }
    if (call.method != u"stop" && call.method != u"setVolume" && call.method != u"release") {
        result.notImplemented();
        return;
    }
    const int id = args.value(QStringLiteral("playerId")).toInt();
    const auto it = m_players.constFind(id);
    if (it == m_players.cend()) {
        result.error(QStringLiteral("UNKNOWN_PLAYER"), QStringLiteral("no such player"));
        return;
    }
    if (call.method == u"stop") {
        (*it)->player->stop();
    } else if (call.method == u"release") {
        m_players.erase(it);
    } else {
        const double volume = volumeOf(args.value(QStringLiteral("volume")));
        if (std::isnan(volume))
            return invalidArgument(result, QStringLiteral("volume must be a number from 0 to 1"));
        (*it)->output->setVolume(float(volume));
    }
    result.success();
}

void AudioPlaybackPlugin::play(const QVariantMap &args, const engine::MethodResult &result)
{
    const QVariant bytesArg = args.value(QStringLiteral("bytes"));
    const QString path = args.value(QStringLiteral("path")).toString();
    const bool fromBytes = bytesArg.typeId() == QMetaType::QByteArray;
    if (fromBytes == !path.isEmpty())
        return invalidArgument(result, QStringLiteral("give either the sound's bytes or a file path"));
    const QByteArray bytes = bytesArg.toByteArray();
    if (fromBytes && (!looksLikeWav(bytes) || bytes.size() > kMaxWavBytes))
        return invalidArgument(result, QStringLiteral("the bytes are not a WAV sound"));
    if (!fromBytes && !QFileInfo(path).isFile())
        return invalidArgument(result, QStringLiteral("no such sound file: %1").arg(path));
    double volume = 1.0;
    if (args.contains(QStringLiteral("volume"))) {
        volume = volumeOf(args.value(QStringLiteral("volume")));
        if (std::isnan(volume))
            return invalidArgument(result, QStringLiteral("volume must be a number from 0 to 1"));
    }
    const bool loop = args.value(QStringLiteral("loop")).toBool();

    if (!m_hasAudioOutput()) {
        result.error(QStringLiteral("NO_AUDIO_OUTPUT"),
                     QStringLiteral("No audio output device is available."));
        return;
    }

    auto entry = std::make_shared<Player>();
    entry->output = std::make_unique<QAudioOutput>(QMediaDevices::defaultAudioOutput());
    entry->output->setVolume(float(volume));
    entry->player = std::make_unique<QMediaPlayer>();
    entry->player->setAudioOutput(entry->output.get());
    entry->player->setLoops(loop ? QMediaPlayer::Infinite : 1);
    if (fromBytes) {
        entry->buffer = std::make_unique<QBuffer>();
        entry->buffer->setData(bytes);
        entry->buffer->open(QIODevice::ReadOnly);
        entry->player->setSourceDevice(entry->buffer.get(), QUrl(QStringLiteral("sound.wav")));
    } else {
        entry->player->setSource(QUrl::fromLocalFile(path));
    }

    const int id = m_nextId++;
    m_players.insert(id, entry);

    // Answer once the sound plays, or with the player's error; a player that neither plays nor fails
    // in time is given up.
    auto answered = std::make_shared<bool>(false);
    QMediaPlayer *player = entry->player.get();
    auto fail = [this, id, result, answered](const QString &message) {
        qCWarning(lcAudio) << "playback failed:" << message;
        if (std::exchange(*answered, true))
            return;
        // Not inside the player's own signal: drop it on the next turn.
        QTimer::singleShot(0, this, [this, id] { m_players.remove(id); });
        result.error(QStringLiteral("PLAYBACK_FAILED"), message);
    };
    connect(player, &QMediaPlayer::errorOccurred, this,
            [fail](QMediaPlayer::Error, const QString &message) { fail(message); });
    connect(player, &QMediaPlayer::playbackStateChanged, this,
            [id, result, answered](QMediaPlayer::PlaybackState state) {
                if (state != QMediaPlayer::PlayingState || *answered)
                    return;
                *answered = true;
                result.success(id);
            });
    QTimer::singleShot(kStartTimeoutMs, this, [fail, answered] {
        if (!*answered)
            fail(QStringLiteral("The sound did not start playing."));
    });
    player->play();
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void
KavAudioPlaybackPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::AudioPlaybackPlugin>(registrar->messenger()));
}
