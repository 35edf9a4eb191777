/*
 * Builds one temporary resource folder per test program and makes it the main bundle. The folder
 * holds solid-fill PNGs, short WAV, MP3 and CAF sounds, and a GameAssets.plist catalogue that
 * lists the design pictures and sound effects. In each test context, the audio engine is put in
 * recording mode on the main run loop. Every event except Finish goes into one shared string,
 * which takeSounds returns and clears. RecorderDelegate writes each pan report to the test's trace
 * with the recognizer's state name, then passes it to the optional onPan hook.
 */
#include "TableTestSupport.h"

#include "media/SoundFiles.h"
#include "support/TestContext.h"

#include "core/Bundle.h"
#include "core/PropertyList.h"
#include "core/Value.h"
#include "media/AudioEngine.h"
#include "ui/PanGestureRecognizer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using core::Value;

namespace tabletest {

namespace {

// A function-local static, so the listener and takeSounds share one string however the static
// objects of this program are ordered.
std::string& soundTrace()
{
    static std::string trace;
    return trace;
}

void writePicture(fs::path const& path, int width, int height)
{
    // Every picture is the same opaque fill, so pictures differ only by file name and pixel size;
    // the tests compare them through those names.
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.9, 0.5, 0.2, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

void writeBytes(fs::path const& path, std::vector<std::uint8_t> const& bytes)
{
    // The temporary stream writes the bytes unchanged and closes when the statement ends.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

class Resources : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The process id goes into the folder name, so test programs running at the same time each
        // get their own folder.
        m_folder = fs::temp_directory_path() / ("table-tests-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        Value catalogue = Value::makeDictionary();

        // A list of pictures "<stem>_<i>.png", design i sized (width + i) x (height + i).
        auto list = [&](char const* type, char const* key, std::string const& stem, int count, int width, int height) {
            // Design i gets stem_i.png, one point larger each way than design i-1. For example,
            // list("cups", "menu", "cup_menu", 4, 40, 40) writes cup_menu_0.png at 40x40 up to
            // cup_menu_3.png at 43x43, and stores all four names under catalogue["cups"]["menu"].
            Value names = Value::makeArray();
            for (int i = 0; i < count; ++i) {
                auto name = stem + "_" + std::to_string(i) + ".png";
                writePicture(m_folder / name, width + i, height + i);
                names.append(name);
            }
            catalogue[type][key] = names;
        };
        list("tableCloths", "menu", "cloth_menu", 9, 100, 50);
        for (auto [mode, size] : { std::pair { "menu", 60 }, { "table", 80 }, { "lifted", 100 } })
            list("plates", mode, std::string("plate_") + mode, 9, size, size);
        for (auto [mode, size] : { std::pair { "menu", 40 }, { "table", 50 }, { "lifted", 70 } })
            list("cups", mode, std::string("cup_") + mode, 4, size, size);
        list("cups", "fronts", "cup_front", 4, 50, 50);
        list("cups", "liquidTea", "tea", 4, 30, 20);
        list("cups", "liquidLemonade", "lemonade", 4, 32, 22);
        list("cups", "spill", "spill", 4, 90, 60);
        list("cups", "highlights", "cup_highlight", 4, 110, 110);
        list("cups", "tippedOver", "cup_tipped", 4, 64, 44);
        for (auto [mode, size] : { std::pair { "menu", 30 }, { "table", 36 }, { "lifted", 44 } })
            list("cookies", mode, std::string("cookie_") + mode, 9, size, size);
        // The bite animation needs 54 frames, so this list is far longer than the design lists.
        list("cookies", "animation", "cookie_bite", 54, 36, 36);
        list("cookies", "mini", "cookie_mini", 2, 24, 24);
        list("cookies", "hints", "cookie_hint", 2, 40, 40);
        list("cookies", "highlights", "cookie_highlight", 2, 90, 90);
        for (auto [mode, size] : { std::pair { "table", 120 }, { "lifted", 130 }, { "pouring", 140 } })
            list("pots", mode, std::string("pot_") + mode, 2, size, size);

        // The pictures from here down are not in the catalogue; the code finds them directly by
        // file name in the bundle.
        for (auto name : { "markering_blommig_kopp.png", "markering_tallrik.png", "markering_kopp.png", "markering_donut.png" })
            writePicture(m_folder / name, 70, 70);
        for (auto name : { "bottomleft.png", "bottomright.png", "topright.png" })
            writePicture(m_folder / name, 180, 130);
        for (auto name : { "tekanna_mini.png", "saftkanna_mini.png", "servetthallare_mini.png" })
            writePicture(m_folder / name, 50, 40);
        // A new cup's own layers, and a few of its steam and puff frames (the others are missing,
        // which the cup copes with).
        writePicture(m_folder / "kopp_kaffespill.png", 90, 60);
        writePicture(m_folder / "kopp_innehall.png", 30, 20);
        writePicture(m_folder / "kopp_framsida.png", 50, 50);
        for (auto name : { "Animation_rok_ny_000.png", "Animation_rok_ny_001.png", "Animation_rok_ny_069.png" })
            writePicture(m_folder / name, 40, 80);
        for (auto name : { "Animation_puff0000.png", "Animation_puff0090.png" })
            writePicture(m_folder / name, 60, 60);

        // Tissues, the radio with its lamps and the candles.
        for (auto name : { "servett_ren.png", "servett_smutsig.png", "servett_te.png", "servett_saft.png" })
            writePicture(m_folder / name, 60, 50);
        writePicture(m_folder / "radio.png", 192, 124);
        for (auto name : { "light1.png", "light1lit.png", "light2.png", "light2lit.png" })
            writePicture(m_folder / name, 16, 16);
        for (auto name : { "ljusstake0.png", "ljusstake1.png" })
            writePicture(m_folder / name, 70, 70);
        for (int i = 0; i < 5; ++i)
            writePicture(m_folder / ("animation_ljus_vitt000" + std::to_string(i) + ".png"), 90, 90);

        // Writes a 0.1 s WAV and stores a one-name array under catalogue["sfx"]. Each dot in the
        // category opens one nested dictionary, so "topSpot.more" becomes
        // catalogue["sfx"]["topSpot"]["more"] = ["topSpot_more.wav"].
        auto sound = [&](std::string const& category, std::string const& file) {
            writeBytes(m_folder / file, *media::testing::makeWavSeconds(0.1));
            Value files = Value::makeArray();
            files.append(file);
            Value* place = &catalogue["sfx"];
            std::string rest = category;
            // Each pass moves one level down at the next dot; when no dot is left, rest is the
            // last key.
            for (auto dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
                place = &(*place)[rest.substr(0, dot)];
                rest = rest.substr(dot + 1);
            }
            (*place)[rest] = files;
        };
        // The dish bowl's bottom and its front wall, which hangs below the bottom by a fifth and out
        // at each side by a fifth, and its rising bubbles (its other layers are missing, which it
        // copes with).
        writePicture(m_folder / "diskbalja_botten.png", 175, 150);
        writePicture(m_folder / "diskbalja_kant.png", 245, 180);
        writePicture(m_folder / "bubblor1.png", 20, 24);
        writePicture(m_folder / "bubblor2.png", 16, 16);
        sound("dish.splash", "dish_splash.wav");
        for (auto category : { "placePlate", "placeCup", "placeCookie" })
            sound(category, std::string(category) + ".wav");
        sound("spillCup", "spillCup.wav");
        sound("takeTissue", "takeTissue.wav");
        sound("radioSwitch", "radioSwitch.wav");
        // The two music tracks are written as files but get no catalogue entry.
        for (auto file : { "song1.mp3", "steelguitar.mp3" })
            writeBytes(m_folder / file, *media::testing::makeTone(media::testing::mp3Format, 44100));
        for (auto place : { "topSpot", "leftSpot", "rightSpot" }) {
            sound(std::string(place) + ".more", std::string(place) + "_more.wav");
            sound(std::string(place) + ".spill", std::string(place) + "_spill.wav");
        }
        // The pour and wipe sounds are CAF tones and, like the music, have no sfx entry.
        for (auto file : { "pourtea.caf", "wipe_right.caf", "wipe_left.caf" })
            writeBytes(m_folder / file, *media::testing::makeTone(media::testing::cafFormat, 4410));

        // The catalogue is written only after all of its files exist, and then the folder becomes
        // the main bundle.
        std::ofstream(m_folder / "GameAssets.plist", std::ios::binary) << core::PropertyList::toXML(catalogue);
        core::Bundle::setMainBundlePath(m_folder);

        testsupport::configureEachContext([] {
            media::AudioEngine::shared().configure(media::AudioEngineMode::Recording, core::RunLoop::main());
            // Finish events are skipped, so the trace holds only requests such as play, pause,
            // resume and stop. Entries are joined with ", " into the form the tests compare
            // against, for example "play radioSwitch.wav, stop song1.mp3".
            media::AudioEngine::shared().setListener([](media::AudioEvent const& event) {
                if (event.kind == media::AudioEventKind::Finish)
                    return;
                auto& trace = soundTrace();
                if (!trace.empty())
                    trace += ", ";
                trace += std::string(media::toString(event.kind)) + " " + event.name;
            });
        });
    }

    // Runs once after the last test and deletes the whole folder with everything written into it.
    void TearDown() override { fs::remove_all(m_folder); }

private:
    fs::path m_folder;
};

// Registering at static initialisation means gtest calls Resources::SetUp before any test. gtest
// owns the environment it is given.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new Resources);

} // namespace

std::string takeSounds()
{
    // Returns everything recorded so far and leaves the trace empty, so each call reports only the
    // sounds since the previous call.
    return std::exchange(soundTrace(), {});
}

void RecorderDelegate::accessoryDidPan(std::shared_ptr<Accessory> const& item, ui::PanGestureRecognizer& pan)
{
    // Indexed by the state's integer value, so this list must follow the order of the recognizer
    // state enumerators.
    static char const* const names[] = { "possible", "began", "changed", "ended", "cancelled", "failed" };
    m_trace.add(std::string("didPan ") + names[int(pan.state())]);
    // The hook is optional. It runs after the trace entry, so the report is already traced before
    // anything the hook does.
    if (onPan)
        onPan(*item, pan);
}

} // namespace tabletest
