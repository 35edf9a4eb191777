#pragma once
// Radio: the radio in the corner of the play scene, an image view with two channel lamps. Channel 0
// is off, 1 plays "song1.mp3", 2 "steelguitar.mp3"; the lit lamp shows the channel. Its track plays
// as the sound service's music under the radio's own sound token, so stopping the radio's sounds
// stops only its own track; a track starts half a second after it is asked for. A one-finger tap
// switches to the next channel (0, 1, 2, 0, ...) with a click; touches of two fingers at once do
// nothing, and no touch is handed on. The scene makes it, moves it in when serving begins and starts
// a random channel. Main thread only.

#include "catalogue/QMAudioPlayer.h"

#include "ui/ImageView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

class Radio : public ui::ImageView {
public:
    explicit Radio(std::shared_ptr<ui::Image const> image);
    // A radio showing the picture of that name, sized to it, with its lamps dark.
    static std::shared_ptr<Radio> make(std::string_view pictureName);

    std::int64_t channel() const { return m_channel; }
    SoundContext soundContext() const { return m_soundContext; }
    // The lamp of channel 1 or 2 (null for others).
    std::shared_ptr<ui::ImageView> lamp(std::int64_t channel) const;

    // The click, then the next channel: its track starts and its lamp lights; after channel 2 the
    // radio goes off with both lamps dark.
    void changeChannel();
    // Channel 1 or 2 by the lowest bit of one random value; its track starts and its lamp lights
    // (the other lamp is left as it is).
    void setRandomChannel();
    // The radio's track stops, both lamps go dark, channel 0.
    void stopMusic();

    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesEnded(ui::TouchSet const& touches, ui::Event const* event) override;

private:
    void addLamps();
    void playChannel();
    // The lamp of channel `lit` shows its lit picture, the other its dark one (0: both dark).
    void showLitLamp(std::int64_t lit);

    std::int64_t m_channel = 0;
    std::array<std::shared_ptr<ui::ImageView>, 3> m_light {};
    SoundContext const m_soundContext = SoundContext::make();
};
