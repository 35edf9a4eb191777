#pragma once
// ui::Font: a font by family name and size in points, as labels and text fields use it. Families are
// found through fontconfig; font files shipped with the app are registered at run time, and a name the
// app asks for (a PostScript-style name such as "Rounded-Black") can be made an alias of a registered
// family. Registration is main-thread only, done before the first text is laid out.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

struct Font {
    std::string family = "DejaVu Sans";
    double pointSize = 17;
    bool bold = false;

    static Font systemFont(double size) { return { "DejaVu Sans", size, false }; }
    static Font boldSystemFont(double size) { return { "DejaVu Sans", size, true }; }
    bool operator==(Font const&) const = default;

    // Adds the font file to the fonts text can use; answers its family name, or nothing when the
    // file is not a font.
    static std::optional<std::string> registerFontFile(std::filesystem::path const& file);
    // Adds the font file and makes `name` stand for the file's own family and style, so that
    // Font::named(name, size) draws with that file ("Rounded-Black" for a file of "Comfortaa" "Bold").
    // Answers false, and changes nothing, when the file cannot be read as a font.
    static bool registerFontFile(std::filesystem::path const& file, std::string name);
    // Makes `name` stand for `family` (and, when given, its style such as "Black" or "Light").
    static void setFamilyAlias(std::string name, std::string family, std::string style = {});
    // Whether `name` was made to stand for a registered font (registerFontFile, setFamilyAlias).
    static bool isRegistered(std::string_view name);
    // The font registered under `name` at `size`; the system font at that size when there is none, so
    // text never waits for a missing file.
    static Font named(std::string const& name, double size);
    // The Pango description text of this font, aliases resolved ("Family Style Bold").
    std::string pangoDescription() const;
};

} // namespace ui
