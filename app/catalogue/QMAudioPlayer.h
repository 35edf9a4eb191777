#pragma once
// QMAudioPlayer: the platform's audio player with the owner's sound token added, so that the sound
// service can find an owner's sounds again (to pause, resume, stop or ask about them). Main thread,
// like its base; owned by shared_ptr.
//
// SoundContext is the token: a stable id handed out once and never reused, compared by value. An owner
// (a pot, the play scene, the dish bowl, the radio) makes one for itself and keeps it; the empty token
// means "no owner" and matches only players without one.

#include "media/AudioPlayer.h"

#include <cstdint>
#include <memory>
#include <string>

struct SoundContext {
    std::uint64_t id = 0;

    // A token never handed out before (any thread).
    static SoundContext make();
    bool isNone() const { return id == 0; }
    bool operator==(SoundContext const&) const = default;
};

class QMAudioPlayer final : public media::AudioPlayer {
public:
    using MakeResult = core::Result<std::shared_ptr<QMAudioPlayer>>;
    // A player of a decoded sound (DecodedSound::decodeUncached); the sound service keeps the decoded
    // sound by file name, so no player needs the file's bytes.
    static std::shared_ptr<QMAudioPlayer> make(std::shared_ptr<media::DecodedSound const> sound, std::string name);

    SoundContext context() const { return m_context; }
    void setContext(SoundContext context) { m_context = context; }

private:
    QMAudioPlayer(std::shared_ptr<media::DecodedSound const> sound, std::string name);

    SoundContext m_context;
};
