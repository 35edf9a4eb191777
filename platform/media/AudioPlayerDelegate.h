#pragma once
// media::AudioPlayerDelegate: told by an AudioPlayer, on the main thread and always on a later loop
// turn than the call that started the sound, that playback came to its end. Never told for a stop or a
// pause. A player holds its delegate weakly.

namespace media {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // `successfully` is false only when the output failed while the sound was playing.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
};

} // namespace media
