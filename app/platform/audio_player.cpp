#include "platform/audio_player.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/audio_playback";
}

QCoro::Task<> AudioPlayer::playBytes(QByteArray wav, bool loop, double volume)
{
    const QVariantMap args{
        {QStringLiteral("bytes"), wav}, {QStringLiteral("loop"), loop}, {QStringLiteral("volume"), volume}};
    co_await play(args);
}

QCoro::Task<> AudioPlayer::playFile(QString path, bool loop, double volume)
{
    const QVariantMap args{
        {QStringLiteral("path"), path}, {QStringLiteral("loop"), loop}, {QStringLiteral("volume"), volume}};
    co_await play(args);
}

QCoro::Task<> AudioPlayer::play(QVariantMap arguments)
{
    co_await release();
    const QString method = QStringLiteral("play");
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, arguments);
    m_playerId = platform::expectInt(reply, method);
}

QCoro::Task<> AudioPlayer::setVolume(double volume)
{
    if (!m_playerId)
        co_return;
    const QVariantMap args{{QStringLiteral("playerId"), *m_playerId}, {QStringLiteral("volume"), volume}};
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("setVolume"), args);
}

QCoro::Task<> AudioPlayer::stop()
{
    if (!m_playerId)
        co_return;
    const QVariantMap args{{QStringLiteral("playerId"), *m_playerId}};
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("stop"), args);
}

QCoro::Task<> AudioPlayer::release()
{
    const auto id = std::exchange(m_playerId, std::nullopt);
    if (!id)
        co_return;
    const QVariantMap args{{QStringLiteral("playerId"), *id}};
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("release"), args);
}

} // namespace kav::app
