#include "catalogue/QMAudioPlayer.h"

#include "media/DecodedSound.h"

#include <atomic>

SoundContext SoundContext::make()
{
    static std::atomic<std::uint64_t> last { 0 };
    return SoundContext { ++last };
}

QMAudioPlayer::MakeResult QMAudioPlayer::make(std::shared_ptr<std::vector<std::uint8_t> const> data, std::string name)
{
    auto decoded = media::DecodedSound::decode(data);
    if (!decoded)
        return core::Error { name + ": " + decoded.error() };
    return std::shared_ptr<QMAudioPlayer>(new QMAudioPlayer(std::move(*decoded), std::move(name)));
}

QMAudioPlayer::QMAudioPlayer(std::shared_ptr<media::DecodedSound const> sound, std::string name)
    : AudioPlayer(std::move(sound), std::move(name))
{
}
