#include "ui/Font.h"

#include "core/FileReading.h"
#include "core/Log.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <map>

namespace ui {

namespace {

struct Alias {
    std::string family;
    std::string style;
};

std::map<std::string, Alias, std::less<>>& aliases()
{
    static std::map<std::string, Alias, std::less<>> map;
    return map;
}

// The family and style names of the first face in a font file, or nothing when it is not a font.
std::optional<Alias> faceOf(std::filesystem::path const& file)
{
    // Fontconfig and the font renderer open the file by its name, blocking: only a regular file goes
    // to them, checked without waiting.
    if (auto opened = core::RegularFile::open(file); !opened) {
        if (!core::isMissingFile(opened.error()))
            core::Log::system("Font file " + file.string() + " is not used: " + opened.error());
        return std::nullopt;
    }
    int count = 0;
    FcBlanks* blanks = nullptr;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<FcChar8 const*>(file.c_str()), 0, blanks, &count);
    if (!pattern)
        return std::nullopt;
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    std::optional<Alias> face;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        face = Alias { reinterpret_cast<char const*>(family), {} };
        if (FcPatternGetString(pattern, FC_STYLE, 0, &style) == FcResultMatch && style)
            face->style = reinterpret_cast<char const*>(style);
    }
    FcPatternDestroy(pattern);
    return face;
}

// Makes the file's faces known to fontconfig and to Pango's font map.
bool addFontFile(std::filesystem::path const& file)
{
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<FcChar8 const*>(file.c_str())))
        return false;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    return true;
}

} // namespace

std::optional<std::string> Font::registerFontFile(std::filesystem::path const& file)
{
    auto face = faceOf(file);
    if (!face || !addFontFile(file))
        return std::nullopt;
    return face->family;
}

bool Font::registerFontFile(std::filesystem::path const& file, std::string name)
{
    auto face = faceOf(file);
    if (!face || !addFontFile(file))
        return false;
    setFamilyAlias(std::move(name), std::move(face->family), std::move(face->style));
    return true;
}

bool Font::isRegistered(std::string_view name)
{
    return aliases().find(name) != aliases().end();
}

Font Font::named(std::string const& name, double size)
{
    if (!isRegistered(name))
        return systemFont(size);
    return { name, size, false };
}

void Font::setFamilyAlias(std::string name, std::string family, std::string style)
{
    aliases()[std::move(name)] = { std::move(family), std::move(style) };
}

std::string Font::pangoDescription() const
{
    std::string name = family;
    std::string style;
    if (auto it = aliases().find(family); it != aliases().end()) {
        name = it->second.family;
        style = it->second.style;
    }
    // The comma ends the family list, so that words of a family name are never read as a style.
    std::string text = name + ",";
    if (!style.empty())
        text += " " + style;
    if (bold)
        text += " Bold";
    return text;
}

} // namespace ui
