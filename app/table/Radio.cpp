/*
 * Drives the radio's channel cycle and its two lamp views. make builds the lamps once.
 * changeChannel, setRandomChannel and stopMusic each set m_channel, and playChannel turns the
 * channel into a track under the radio's sound token, stopping whatever that token played before.
 * showLitLamp swaps the lamp pictures by channel number.
 */
#include "table/Radio.h"

#include "catalogue/QMSoundManager.h"
#include "core/RandomSource.h"
#include "ui/Image.h"

#include <string>

namespace {

// The index is the channel; slot 0 is unused because channel 0 has no lamp.
constexpr ui::Point kLampCenter[3] = { {}, { 115, 83 }, { 150, 87 } };

// Builds names such as "light2lit.png" or "light1.png".
std::shared_ptr<ui::Image const> lampPicture(std::int64_t channel, bool lit)
{
    return ui::Image::named("light" + std::to_string(channel) + (lit ? "lit" : "") + ".png");
}

} // namespace

Radio::Radio(std::shared_ptr<ui::Image const> image) : ImageView(std::move(image))
{
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
}

std::shared_ptr<Radio> Radio::make(std::string_view pictureName)
{
    auto radio = std::make_shared<Radio>(ui::Image::named(pictureName));
    radio->addLamps();
    return radio;
}

void Radio::addLamps()
{
    for (std::int64_t channel : { 1, 2 }) {
        auto lamp = ui::ImageView::make(lampPicture(channel, false));
        lamp->setContentMode(ui::ContentMode::Center);
        lamp->setCenter(kLampCenter[channel]);
        addSubview(lamp);
        m_light[std::size_t(channel)] = std::move(lamp);
    }
}

std::shared_ptr<ui::ImageView> Radio::lamp(std::int64_t channel) const
{
    return channel == 1 || channel == 2 ? m_light[std::size_t(channel)] : nullptr;
}

// Advances 0 to 1 to 2 and wraps to 0. From 0, song1 starts and lamp 1 lights. From 1, the channel
// becomes 2 but no track starts here; playChannel plays it when a tap calls it. From 2, the radio
// stops and both lamps go dark.
void Radio::changeChannel()
{
    auto& sounds = QMSoundManager::sharedSoundManager();
    sounds.playRandomSoundEffectForCategory("radioSwitch");
    auto const old = m_channel;
    m_channel = old + 1;
    sounds.stopSoundEffect(m_soundContext);
    if (old >= 2) {
        m_channel = 0;
        showLitLamp(0);
        return;
    }
    if (m_channel == 1)
        sounds.playSoundEffect("song1.mp3", true, m_soundContext, true);
    showLitLamp(m_channel);
}

void Radio::touchesBegan(ui::TouchSet const& touches, ui::Event const*)
{
    if (touches.size() != 1)
        return;
    changeChannel();
    // The channel's track is asked for once more, after a stop; the sound service drops a start that
    // is still pending at a stop, so one tap starts one track.
    playChannel();
}

void Radio::touchesEnded(ui::TouchSet const&, ui::Event const*)
{
}

void Radio::setRandomChannel()
{
    m_channel = 1 + std::int64_t(core::RandomSource::shared().next() & 1);
    playChannel();
    if (auto const& lit = m_light[std::size_t(m_channel)])
        lit->setImage(lampPicture(m_channel, true));
}

void Radio::stopMusic()
{
    QMSoundManager::sharedSoundManager().stopSoundEffect(m_soundContext);
    showLitLamp(0);
    m_channel = 0;
}

void Radio::showLitLamp(std::int64_t lit)
{
    for (std::int64_t channel : { 1, 2 }) {
        if (auto const& lamp = m_light[std::size_t(channel)])
            lamp->setImage(lampPicture(channel, channel == lit));
    }
}

// Stops the token first so the two songs never overlap; channel 0 only stops.
void Radio::playChannel()
{
    auto& sounds = QMSoundManager::sharedSoundManager();
    sounds.stopSoundEffect(m_soundContext);
    if (m_channel == 1)
        sounds.playSoundEffect("song1.mp3", true, m_soundContext, true);
    else if (m_channel == 2)
        sounds.playSoundEffect("steelguitar.mp3", true, m_soundContext, true);
}
