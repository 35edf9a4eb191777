// The sound service on the recording backend: sounds keep time on the manual clock and every play,
// pause, resume, stop and finish is written to one trace.
#include "catalogue/QMSoundManager.h"

#include "catalogue/GameAssetManager.h"
#include "core/Bundle.h"
#include "core/ManualRunLoopDriver.h"
#include "core/PropertyList.h"
#include "media/AudioEngine.h"
#include "media/SoundFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using core::seconds;
using core::Value;

namespace {

// Each test gets a fresh folder of generated sounds and a catalogue, a recording audio engine
// driven by a manual clock, and one trace line per audio event stamped with the clock's time in
// milliseconds.
class QMSoundManagerTest : public ::testing::Test {
protected:
    QMSoundManagerTest()
    {
        static std::atomic<int> counter { 0 };
        // The process id plus a counter shared by all fixtures keeps folder names apart across
        // processes and tests.
        folder = fs::temp_directory_path() / ("sound-tests-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        // These lengths in seconds fix every expected finish time: a.wav 1 s, b.wav 0.5 s and each
        // music track 2 s.
        writeSound("a.wav", 1.0);
        writeSound("b.wav", 0.5);
        writeSound("music1.wav", 2.0);
        writeSound("music2.wav", 2.0);
        // Starts like a WAV file but holds no sound, giving a file that exists yet cannot be
        // decoded.
        std::ofstream(folder / "bad.wav", std::ios::binary) << "RIFF, but nothing like a sound";

        Value catalogue = Value::makeDictionary();
        Value cat = Value::makeArray();
        cat.append("a.wav");
        catalogue["sfx"]["cat"] = cat;
        catalogue["sfx"]["empty"] = Value::makeArray();
        Value music = Value::makeArray();
        music.append("music1.wav");
        music.append("music2.wav");
        catalogue["sfx"]["backgroundMusic"] = music;
        // Volumes are keyed by stem, then extension; b.wav and music2.wav have none.
        catalogue["sfx"]["volume"]["a"]["wav"] = 0.25;
        catalogue["sfx"]["volume"]["music1"]["wav"] = 0.8;
        std::ofstream(folder / "GameAssets.plist", std::ios::binary) << core::PropertyList::toXML(catalogue);
        assets = std::make_unique<GameAssetManager>(folder / "GameAssets.plist");

        // Puts the shared engine in recording mode on this fixture's loop, so events follow the
        // manual clock.
        media::AudioEngine::shared().configure(media::AudioEngineMode::Recording, loop);
        media::AudioEngine::shared().setListener([this](media::AudioEvent const& event) {
            // Formats each event as milliseconds, kind and name, for example "500 finish b.wav".
            trace += std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(loop.now().time_since_epoch()).count())
                + " " + media::toString(event.kind) + " " + event.name + "\n";
        });
        // The manager reads files through a bundle over the test folder, which is why a name
        // leading out of that folder is refused.
        sounds = QMSoundManager::make(core::Bundle::open(folder), *assets, loop);
    }
    ~QMSoundManagerTest() override
    {
        // The manager goes first, while the listener that writes into trace is still set; the
        // listener is cleared next because it captures this, and the folder is removed last.
        sounds.reset();
        media::AudioEngine::shared().setListener({});
        fs::remove_all(folder);
    }

    void writeSound(std::string const& name, double length)
    {
        auto bytes = media::testing::makeWavSeconds(length);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<char const*>(bytes->data()), std::streamsize(bytes->size()));
    }

    fs::path folder;
    core::RunLoop loop;
    // Declared after loop, so the loop already exists when the driver is built from it; advance
    // moves the manual clock forward and runs what falls due.
    core::ManualRunLoopDriver driver { loop, std::make_shared<core::ManualClock>() };
    std::unique_ptr<GameAssetManager> assets;
    std::shared_ptr<QMSoundManager> sounds;
    std::string trace;
};

TEST_F(QMSoundManagerTest, PlaysAnEffectAtItsCatalogueVolumeUntilItFinishes)
{
    sounds->playSoundEffect("a.wav");
    ASSERT_EQ(sounds->soundPlayers().size(), 1u);
    auto const& player = sounds->soundPlayers()[0];
    // a.wav plays at its catalogue volume of 0.25, without looping and with no owner.
    EXPECT_EQ(player->volume(), 0.25f);
    EXPECT_EQ(player->numberOfLoops(), 0);
    EXPECT_TRUE(player->context().isNone());
    sounds->playSoundEffect("b.wav"); // no catalogue volume: 1.0
    EXPECT_EQ(sounds->soundPlayers()[1]->volume(), 1.0f);
    // At 0.6 s only b.wav (0.5 s) has finished; at 1.2 s a.wav (1 s) has too. The trace stamps
    // each finish at its own end, 500 and 1000, not at the moment the clock was advanced.
    driver.advance(seconds(0.6));
    EXPECT_EQ(sounds->soundPlayers().size(), 1u);
    driver.advance(seconds(0.6));
    EXPECT_TRUE(sounds->soundPlayers().empty());
    EXPECT_EQ(trace, "0 play a.wav\n0 play b.wav\n500 finish b.wav\n1000 finish a.wav\n");
}

TEST_F(QMSoundManagerTest, AFileThatCannotBePlayedPlaysNothingAndOnlyReadableFilesAreCached)
{
    // Twice: the second time the refusal comes from the cache.
    for (int round = 0; round < 2; ++round) {
        // In order: an empty name, an absent file, an undecodable file, a name leading out of the
        // folder, and a name without an extension that matches no file.
        for (auto name : { "", "missing.wav", "bad.wav", "../a.wav", "a" })
            sounds->playSoundEffect(name);
    }
    EXPECT_TRUE(sounds->soundPlayers().empty());
    EXPECT_EQ(trace, "");
    // Nothing was cached for the missing file: once it exists it plays.
    writeSound("missing.wav", 0.1);
    sounds->playSoundEffect("missing.wav");
    EXPECT_EQ(trace, "0 play missing.wav\n");
}

TEST_F(QMSoundManagerTest, MutedEffectsPlayNothingButTheirDataIsKept)
{
    // Playing while muted still reads and keeps the file's data, which is why the later play
    // succeeds after the file is deleted.
    sounds->setSoundEffectsMuted(true);
    sounds->playSoundEffect("a.wav");
    EXPECT_TRUE(sounds->soundPlayers().empty());
    fs::remove(folder / "a.wav");
    sounds->setSoundEffectsMuted(false);
    sounds->playSoundEffect("a.wav"); // from memory
    EXPECT_EQ(trace, "0 play a.wav\n");
}

TEST_F(QMSoundManagerTest, OwnersPauseResumeAskAboutAndStopTheirOwnEffects)
{
    // Each make gives a distinct token, which groups the effects that one owner starts.
    auto pot = SoundContext::make();
    auto bowl = SoundContext::make();
    EXPECT_NE(pot, bowl);
    sounds->playSoundEffect("b.wav", true, pot);
    sounds->playSoundEffect("a.wav", false, bowl);
    sounds->playSoundEffect("b.wav"); // no owner

    // Trace walk: at 0 come three plays and the pause of the pot's b.wav; the unowned b.wav ends
    // at 500; at 750 the pot's track resumes and is stopped at once; the bowl's a.wav ends at
    // 1000. The paused track never gets a finish line.
    sounds->pauseSoundEffect(pot);
    EXPECT_FALSE(sounds->isPlayingSoundEffectWithContext(pot));
    EXPECT_TRUE(sounds->isPlayingSoundEffectWithContext(bowl));
    EXPECT_EQ(sounds->soundPlayers().size(), 3u); // a paused player stays
    driver.advance(seconds(0.75));
    EXPECT_TRUE(sounds->resumeSoundEffect(pot));
    // A token that owns no effect resumes nothing and answers false.
    EXPECT_FALSE(sounds->resumeSoundEffect(SoundContext::make()));
    EXPECT_TRUE(sounds->isPlayingSoundEffectWithContext(pot));

    sounds->stopSoundEffect(pot);
    EXPECT_FALSE(sounds->isPlayingSoundEffectWithContext(pot));
    // With no music track, the empty token stops the effects that have no owner.
    sounds->stopSoundEffect(SoundContext {});
    // The unowned b.wav had already finished at 500, so only the bowl's a.wav remains.
    ASSERT_EQ(sounds->soundPlayers().size(), 1u);
    EXPECT_EQ(sounds->soundPlayers()[0]->context(), bowl);
    driver.advance(seconds(1.0));
    EXPECT_EQ(trace, "0 play b.wav\n0 play a.wav\n0 play b.wav\n"
                     "0 pause b.wav\n"
                     "500 finish b.wav\n"
                     "750 resume b.wav\n"
                     "750 stop b.wav\n"
                     "1000 finish a.wav\n");
}

TEST_F(QMSoundManagerTest, PlaysARandomFileOfACategory)
{
    // Only the category that has a file plays; the empty and unknown ones add no trace line.
    sounds->playRandomSoundEffectForCategory("cat");
    sounds->playRandomSoundEffectForCategory("empty");
    sounds->playRandomSoundEffectForCategory("no such category");
    EXPECT_EQ(trace, "0 play a.wav\n");
}

TEST_F(QMSoundManagerTest, MusicStartsHalfASecondLateAtHalfVolumeAndOnlyTheLastTrackPlays)
{
    auto radio = SoundContext::make();
    // Timeline: music1 is asked for at 0 and music2 at 300; only the last request counts, and it
    // starts 500 ms after itself, at 800, at half volume.
    sounds->playSoundEffect("music1.wav", true, radio, true);
    driver.advance(seconds(0.3));
    sounds->playSoundEffect("music2.wav", false, radio, true);
    ASSERT_TRUE(sounds->musicPlayer());
    EXPECT_EQ(sounds->musicPlayer()->name(), "music2.wav");
    EXPECT_EQ(sounds->musicPlayer()->volume(), 0.5f);
    // 0.49 s after the music2 request is 790 ms, still silent; the next 10 ms reach 800.
    driver.advance(seconds(0.49));
    EXPECT_EQ(trace, "");
    driver.advance(seconds(0.01));
    EXPECT_EQ(trace, "800 play music2.wav\n");
    // The music is not an effect: asking about its token answers no, and effects with the same token
    // keep playing when the track is stopped by that token.
    EXPECT_FALSE(sounds->isPlayingSoundEffectWithContext(radio));
    sounds->playSoundEffect("a.wav", false, radio);
    // The stop by radio ends only the track; the a.wav started with the same token keeps playing
    // and is still found by that token.
    sounds->stopSoundEffect(radio);
    EXPECT_TRUE(sounds->isPlayingSoundEffectWithContext(radio));
    ASSERT_TRUE(sounds->musicPlayer()); // a stopped track stays current
    EXPECT_FALSE(sounds->musicPlayer()->isPlaying());
    EXPECT_EQ(trace, "800 play music2.wav\n800 play a.wav\n800 stop music2.wav\n");
}

TEST_F(QMSoundManagerTest, AStopWithinHalfASecondKeepsTheTrackSilent)
{
    auto radio = SoundContext::make();
    // The track is stopped within its 500 ms wait, the next request starts a wait of its own, and
    // stopBackgroundMusic at 200 ms cancels that one too, so nothing plays even after 2 s more;
    // the last requested track stays current.
    sounds->playSoundEffect("music1.wav", true, radio, false);
    sounds->stopSoundEffect(radio);
    sounds->playSoundEffect("music2.wav", true, SoundContext {}, false);
    driver.advance(seconds(0.2));
    sounds->stopBackgroundMusic();
    driver.advance(seconds(2.0));
    EXPECT_EQ(trace, "");
    EXPECT_EQ(sounds->musicPlayer()->name(), "music2.wav");
}

TEST_F(QMSoundManagerTest, StartStopStartAtOnceStartsTheTrackOnceHalfASecondAfterTheLastStart)
{
    // What one tap on the radio asks: its next track, a stop by its token, the track again.
    auto radio = SoundContext::make();
    // Start at 0, then stop and start again at 100: the stop cancels the first wait, so a single
    // play follows 500 ms after the second start, at 600.
    sounds->playSoundEffect("music1.wav", true, radio, true);
    driver.advance(seconds(0.1));
    sounds->stopSoundEffect(radio);
    sounds->playSoundEffect("music1.wav", true, radio, true);
    driver.advance(seconds(0.45));
    EXPECT_EQ(trace, "");
    driver.advance(seconds(0.05));
    driver.advance(seconds(2.0));
    EXPECT_EQ(trace, "600 play music1.wav\n");
}

TEST_F(QMSoundManagerTest, MutedOrUnplayableMusicEndsTheOldTrackAndStartsNothing)
{
    // Trace walk: music1 starts at 500; at 1000 the undecodable bad.wav stops it and leaves no
    // track; music1 starts again at 1500; at 2000 a request made while muted stops it and starts
    // nothing, and unmuting does not bring it back.
    sounds->playSoundEffect("music1.wav", true, SoundContext {}, false);
    driver.advance(seconds(1.0));
    sounds->playSoundEffect("bad.wav", true, SoundContext {}, false);
    EXPECT_FALSE(sounds->musicPlayer());
    sounds->playSoundEffect("music1.wav", true, SoundContext {}, false);
    driver.advance(seconds(1.0));
    sounds->setBackgroundMusicMuted(true);
    sounds->playSoundEffect("music2.wav", true, SoundContext {}, false);
    sounds->setBackgroundMusicMuted(false);
    driver.advance(seconds(2.0));
    EXPECT_FALSE(sounds->musicPlayer());
    EXPECT_EQ(trace, "500 play music1.wav\n1000 stop music1.wav\n1500 play music1.wav\n2000 stop music1.wav\n");
}

TEST_F(QMSoundManagerTest, MuteFromTheStartUpThreadSetsTheTrackVolumeOnTheMainLoop)
{
    sounds->playSoundEffect("music1.wav", true, SoundContext {}, false);
    driver.advance(seconds(1.0));
    // The flag changes at once from the other thread, but the player's volume is set by work on
    // the main loop, which runs when the driver settles.
    std::thread([&] { sounds->setBackgroundMusicMuted(true); }).join();
    EXPECT_TRUE(sounds->backgroundMusicMuted());
    EXPECT_EQ(sounds->musicPlayer()->volume(), 0.5f); // not yet: players belong to the main thread
    driver.settle();
    EXPECT_EQ(sounds->musicPlayer()->volume(), 0.0f);
    sounds->setBackgroundMusicMuted(false);
    driver.settle();
    EXPECT_EQ(sounds->musicPlayer()->volume(), 0.5f); // whatever the catalogue says for the file
}

TEST_F(QMSoundManagerTest, PreloadsEveryCataloguedSoundOnABackgroundThreadWhileTheMainThreadPlays)
{
    // Preloading runs on a second thread while the main thread plays b.wav 20 times, so the cache
    // is used from both sides at once.
    std::thread preload([&] { sounds->preloadAllSoundEffects(); });
    for (int i = 0; i < 20; ++i)
        sounds->playSoundEffect("b.wav");
    preload.join();
    // With the files gone, the three plays below can only use data cached by the preload or by the
    // earlier plays of b.wav.
    for (auto name : { "a.wav", "music1.wav", "music2.wav", "b.wav" })
        fs::remove(folder / name);
    // Cleared because the twenty plays of b.wav wrote their own lines.
    trace.clear();
    sounds->playSoundEffect("a.wav");
    sounds->playSoundEffect("music2.wav");
    sounds->playSoundEffect("b.wav");
    EXPECT_EQ(trace, "0 play a.wav\n0 play music2.wav\n0 play b.wav\n");
}

} // namespace
