// The kit's parents tile picture: a teal rounded badge with a grown-up and a child side by side, the
// grown-up's hand on the child's shoulder - "for parents" without words, so it reads in any language.

#include "Families.h"
#include "art/Painter.h"

namespace assetgen {
namespace {

constexpr char const* kBundle = "KeluBrimble.bundle/";

// A person as a head over rounded shoulders, standing on the badge's baseline.
void person(Painter& p, double centerX, double baseline, double height, Color color)
{
    double const head = height * 0.2;
    p.fill(Painter::circle(centerX, baseline - height + head, head), color);
    double const bodyWidth = height * 0.62;
    double const bodyTop = baseline - height + head * 2 + height * 0.05;
    p.fill(Painter::roundedRect(centerX - bodyWidth / 2, bodyTop, bodyWidth, baseline - bodyTop, bodyWidth * 0.4), color);
}

void forParentsButton(Painter& p)
{
    double const w = p.width(), h = p.height();
    p.fill(Painter::roundedRect(1, 1, w - 2, h - 2, (h - 2) / 2), palette::teal.darker(0.1));
    p.fill(Painter::roundedRect(3, 3, w - 6, h - 8, (h - 8) / 2), palette::teal);
    p.stroke(Painter::roundedRect(1.5, 1.5, w - 3, h - 3, (h - 3) / 2), palette::white, 2);
    double const baseline = h - 7;
    person(p, w * 0.4, baseline, h * 0.66, palette::white);
    person(p, w * 0.62, baseline, h * 0.46, palette::yellow);
}

void kitTilesArt(ArtSet& art)
{
    art.addForEveryScreen(std::string(kBundle) + "for_parents_button.png", 64, 40, forParentsButton);
}

RegisterArtFamily const family("kitTiles", kitTilesArt);

} // namespace
} // namespace assetgen
