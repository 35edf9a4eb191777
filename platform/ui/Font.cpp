#include "ui/Font.h"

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

} // namespace

std::optional<std::string> Font::registerFontFile(std::filesystem::path const& file)
{
    int count = 0;
    FcBlanks* blanks = nullptr;
    FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<FcChar8 const*>(file.c_str()), 0, blanks, &count);
    if (!pattern)
        return std::nullopt;
    FcChar8* family = nullptr;
    std::optional<std::string> name;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family)
        name = reinterpret_cast<char const*>(family);
    FcPatternDestroy(pattern);
    if (!name)
        return std::nullopt;
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<FcChar8 const*>(file.c_str())))
        return std::nullopt;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    return name;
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
