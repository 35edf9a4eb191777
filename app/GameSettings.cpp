/*
 * Reads the main bundle's "GameAssets" property list into one value tree and answers points and
 * values from it. The instance lives in a slot held by the current core::Context.
 * sharedGameSettings() and make() share that slot and its lock, so whichever runs first builds the
 * instance and make() answers null from then on. Points are parsed from "{x, y}" text, and
 * anything unreadable gives (0, 0).
 */
#include "GameSettings.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/NumberText.h"
#include "core/PropertyList.h"

#include <cmath>
#include <mutex>
#include <string>

namespace {

// The run's one instance, made under its lock.
struct SharedSlot {
    // Holding the lock makes the check and the creation one step, so two callers never each build
    // an instance.
    std::mutex lock;
    std::shared_ptr<GameSettings> instance;
};

SharedSlot& slot()
{
    return core::Context::current().service<SharedSlot>([] { return std::make_shared<SharedSlot>(); });
}

} // namespace

std::shared_ptr<GameSettings> GameSettings::sharedGameSettings()
{
    auto& shared = slot();
    std::lock_guard guard(shared.lock);
    if (!shared.instance)
        shared.instance = std::shared_ptr<GameSettings>(new GameSettings);
    return shared.instance;
}

std::shared_ptr<GameSettings> GameSettings::make()
{
    auto& shared = slot();
    std::lock_guard guard(shared.lock);
    if (shared.instance)
        return nullptr;
    shared.instance = std::shared_ptr<GameSettings>(new GameSettings);
    return shared.instance;
}

GameSettings::GameSettings()
{
    auto bundle = core::Bundle::main();
    auto file = bundle ? bundle->pathForResource("GameAssets", "plist") : std::nullopt;
    // With no bundle or no file, m_values stays empty: every lookup then answers null and every
    // point (0, 0).
    if (!file)
        return;
    auto values = core::PropertyList::readFile(*file);
    if (!values) {
        core::Log::debug("GameSettings: " + file->string() + " is not used: " + values.error());
        return;
    }
    m_values = std::move(*values);
}

ui::Point GameSettings::pointForKey(std::string_view key) const
{
    return pointIn(m_values.find(key));
}

ui::Point GameSettings::pointForKey(std::string_view key, std::string_view scene) const
{
    return pointIn(valueForKey(key, scene));
}

core::Value const* GameSettings::valueForKey(std::string_view key, std::string_view scene) const
{
    // When the scene is missing, the answer is null without looking up the key.
    auto const* sceneValues = m_values.find(scene);
    return sceneValues ? sceneValues->find(key) : nullptr;
}

ui::Point GameSettings::pointIn(core::Value const* value)
{
    // A value that has no text form also gives (0, 0).
    auto const* text = value ? value->text() : nullptr;
    return text ? pointFromString(*text) : ui::Point {};
}

ui::Point GameSettings::pointFromString(std::string_view text)
{
    // "{x, y}", blanks allowed around each part and after it, nothing else.
    std::string_view rest = text;
    auto mark = [&rest](char c) { return core::readMark(rest, c); };
    std::optional<double> x, y;
    // For example, "{3, -4.5}" reads '{', 3, ',', -4.5 and '}' and gives (3, -4.5), while "{3; 4}"
    // fails at the comma.
    if (!mark('{') || !(x = core::readNumber(rest)) || !mark(',') || !(y = core::readNumber(rest)) || !mark('}'))
        return {};
    core::skipBlanks(rest);
    // Text left after the closing brace, or an infinite or NaN number, gives (0, 0) rather than a
    // partial point.
    if (!rest.empty() || !std::isfinite(*x) || !std::isfinite(*y))
        return {};
    return { *x, *y };
}
