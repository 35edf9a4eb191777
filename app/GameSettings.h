#pragma once
// GameSettings: positions and values per scene, read from the asset property list "GameAssets" of the
// main bundle. One shared instance per run (per core::Context), made under a lock: the first one made,
// by sharedGameSettings() or by make(), is the shared one, and make() answers nothing after that.
// It cannot be copied; hand the shared pointer around instead. The values are only read after
// construction. A missing or unreadable list leaves no values: every point is then (0, 0) and every
// value nothing.

#include "ui/Geometry.h"

#include "core/Value.h"

#include <memory>
#include <string_view>

class GameSettings {
public:
    static std::shared_ptr<GameSettings> sharedGameSettings();
    // A direct construction: the shared instance when none exists yet, else nothing.
    static std::shared_ptr<GameSettings> make();
    GameSettings(GameSettings const&) = delete;
    GameSettings& operator=(GameSettings const&) = delete;

    // The point in the text stored under `key` at the top level.
    ui::Point pointForKey(std::string_view key) const;
    // The point in the text stored under `key` in the dictionary stored under `scene`.
    ui::Point pointForKey(std::string_view key, std::string_view scene) const;
    // The value stored under `key` in the dictionary stored under `scene`, or null.
    core::Value const* valueForKey(std::string_view key, std::string_view scene) const;

    bool startSceneLoaded() const { return m_startSceneLoaded; }
    void setStartSceneLoaded(bool loaded) { m_startSceneLoaded = loaded; }
    bool isIPad() const { return m_isIPad; }
    void setIsIPad(bool isIPad) { m_isIPad = isIPad; }

    // "{x, y}": two numbers in braces separated by a comma; (0, 0) for anything else.
    static ui::Point pointFromString(std::string_view text);

private:
    GameSettings();
    static ui::Point pointIn(core::Value const* text);

    core::Value m_values;
    bool m_startSceneLoaded = false;
    bool m_isIPad = false;
};
