/*
 * Hands out process-unique sound tokens from an atomic counter and builds players that only pass
 * the decoded sound and name to the base player.
 */
#include "catalogue/QMAudioPlayer.h"

#include "media/DecodedSound.h"

#include <atomic>

SoundContext SoundContext::make()
{
    static std::atomic<std::uint64_t> last { 0 };
    // Pre-increment makes the first token 1, so id 0 stays the empty token.
    return SoundContext { ++last };
}

std::shared_ptr<QMAudioPlayer> QMAudioPlayer::make(std::shared_ptr<media::DecodedSound const> sound, std::string name)
{
    return std::shared_ptr<QMAudioPlayer>(new QMAudioPlayer(std::move(sound), std::move(name)));
}

QMAudioPlayer::QMAudioPlayer(std::shared_ptr<media::DecodedSound const> sound, std::string name)
    : AudioPlayer(std::move(sound), std::move(name))
{
}
