#pragma once
// One sound played by the audio plug-in: WAV bytes or a file, once or looped, at a volume from 0 to 1.
// Without an audio output device play fails with engine::PlatformException ("NO_AUDIO_OUTPUT").
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kav::app {

class AudioPlayer {
public:
    // Starts the sound; a sound this player still holds is released first.
    QCoro::Task<> playBytes(QByteArray wav, bool loop, double volume = 1.0);
    QCoro::Task<> playFile(QString path, bool loop, double volume = 1.0);
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> stop();
    // Stops the sound and frees the platform player; the player can play again afterwards.
    QCoro::Task<> release();
    bool hasSound() const { return m_playerId.has_value(); }

private:
    QCoro::Task<> play(QVariantMap arguments);
    std::optional<int> m_playerId;
};

} // namespace kav::app
