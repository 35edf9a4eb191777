// The radio: taps cycle its channels with a click, the lamp of the playing channel lit and one track
// half a second after each tap; two fingers at once change nothing; muted music still cycles.

#include "TableTestSupport.h"

#include "catalogue/QMSoundManager.h"
#include "table/Radio.h"

#include "core/RandomSource.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using tabletest::picture;
using ui::Point;
using ui::TouchPhase;

// A window holding one radio. The clock `t` only moves forward, so touch timestamps keep
// increasing across the whole test.
class RadioTest : public tabletest::TableTest {
protected:
    // The radio sits in a real window, so touches reach it through the window's hit test just as
    // on screen.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<Radio> radio = Radio::make("radio.png");
    double t = 0;

    // Twelve points above the radio's centre, which is set in SetUp.
    static constexpr Point kOnRadio { 600, 60 };

    void SetUp() override
    {
        TableTest::SetUp();
        radio->setCenter({ 600, 72 });
        window->addSubview(radio);
    }
    void TearDown() override
    {
        // Stops any track the radio left playing, so it cannot show up in a later test's sound
        // trace.
        QMSoundManager::sharedSoundManager().stopSoundEffect(radio->soundContext());
        // The views are released before the base TearDown steps the loop.
        window.reset();
        radio.reset();
        TableTest::TearDown();
    }

    void tap()
    {
        // Each tap starts 0.5 s after the previous one and lifts 0.05 s later, always with finger
        // 1.
        t += 0.5;
        window->sendTouches({ { 1, TouchPhase::Began, kOnRadio } }, core::TimePoint(core::seconds(t)));
        window->sendTouches({ { 1, TouchPhase::Ended, kOnRadio } }, core::TimePoint(core::seconds(t + 0.05)));
    }
    // "d d" for both lamps dark, "L d" for channel 1's lit, "d L" for channel 2's.
    std::string lamps() const
    {
        // Anything other than the two known pictures gives "?", so an unexpected image makes the
        // comparison fail instead of passing for dark.
        auto one = [&](std::int64_t channel) {
            auto const lamp = radio->lamp(channel);
            if (lamp->image() == picture("light" + std::to_string(channel) + "lit.png"))
                return "L";
            return lamp->image() == picture("light" + std::to_string(channel) + ".png") ? "d" : "?";
        };
        return std::string(one(1)) + " " + one(2);
    }
};

TEST_F(RadioTest, StartsOffWithItsLampsDarkAtTheirPlaces)
{
    EXPECT_EQ(radio->channel(), 0);
    EXPECT_EQ(lamps(), "d d");
    EXPECT_EQ(radio->lamp(1)->center(), (Point { 115, 83 }));
    EXPECT_EQ(radio->lamp(2)->center(), (Point { 150, 87 }));
    // Channel 0 means off and has no lamp; only channels 1 and 2 have one.
    EXPECT_EQ(radio->lamp(0), nullptr);
    EXPECT_TRUE(radio->isUserInteractionEnabled());
}

TEST_F(RadioTest, TapsCycleTheChannelsWithAClickTheLitLampAndOneTrackHalfASecondLater)
{
    struct Step {
        std::int64_t channel;
        char const* lamps;
        char const* sounds; // at the tap, then after 0.5 s
        char const* later;
    } const steps[] = {
        { 1, "L d", "play radioSwitch.wav", "play song1.mp3" },
        { 2, "d L", "play radioSwitch.wav, stop song1.mp3", "play steelguitar.mp3" },
        { 0, "d d", "play radioSwitch.wav, stop steelguitar.mp3", "" },
        { 1, "L d", "play radioSwitch.wav", "play song1.mp3" },
    };
    // The four taps go 1, 2, 0, 1, so the cycle wraps from 2 to off and back to 1. At each tap the
    // click and the stop of the old track happen at once. The new track starts only after
    // advance(0.5), and the off step (channel 0) starts nothing.
    for (auto const& step : steps) {
        SCOPED_TRACE(step.channel);
        tap();
        EXPECT_EQ(radio->channel(), step.channel);
        EXPECT_EQ(lamps(), step.lamps);
        EXPECT_EQ(tabletest::takeSounds(), step.sounds);
        advance(0.5);
        EXPECT_EQ(tabletest::takeSounds(), step.later);
        advance(1.0);
        EXPECT_EQ(tabletest::takeSounds(), ""); // the track loops on, nothing else starts
    }
}

TEST_F(RadioTest, TwoFingersAtOnceChangeNothing)
{
    // Both fingers begin in one touch event.
    window->sendTouches({ { 1, TouchPhase::Began, kOnRadio }, { 2, TouchPhase::Began, kOnRadio + Point { 20, 0 } } },
        core::TimePoint(core::seconds(1)));
    advance(1.0);
    EXPECT_EQ(radio->channel(), 0);
    EXPECT_EQ(lamps(), "d d");
    EXPECT_EQ(tabletest::takeSounds(), "");
}

TEST_F(RadioTest, WithMusicMutedTapsStillCycleTheLampsAndPlayNoTrack)
{
    // Muting covers only the music: the click still plays on each of the three taps, while the
    // lamps cycle as usual.
    QMSoundManager::sharedSoundManager().setBackgroundMusicMuted(true);
    for (auto const* expected : { "L d", "d L", "d d" }) {
        tap();
        advance(1.0);
        EXPECT_EQ(lamps(), expected);
    }
    EXPECT_EQ(tabletest::takeSounds(), "play radioSwitch.wav, play radioSwitch.wav, play radioSwitch.wav");
}

TEST_F(RadioTest, ARandomChannelByTheLowestBitAndStoppingDarkensBothLamps)
{
    // 6 has lowest bit 0 and gives channel 1; 3 has lowest bit 1 and gives channel 2.
    core::RandomSource::shared().script({ 6, 3 });
    radio->setRandomChannel();
    EXPECT_EQ(radio->channel(), 1);
    EXPECT_EQ(lamps(), "L d");
    advance(0.5);
    EXPECT_EQ(tabletest::takeSounds(), "play song1.mp3");

    radio->setRandomChannel();
    EXPECT_EQ(radio->channel(), 2);
    EXPECT_EQ(lamps(), "L L"); // the other lamp is left as it was
    advance(0.5);
    // Unlike a tap, the old track here stops only when the new one starts, 0.5 s later.
    EXPECT_EQ(tabletest::takeSounds(), "stop song1.mp3, play steelguitar.mp3");

    radio->stopMusic();
    // stopMusic returns to channel 0 and darkens both lamps at once; the stop appears in the trace
    // only after advancing.
    EXPECT_EQ(radio->channel(), 0);
    EXPECT_EQ(lamps(), "d d");
    advance(1.0);
    EXPECT_EQ(tabletest::takeSounds(), "stop steelguitar.mp3");
}

} // namespace
