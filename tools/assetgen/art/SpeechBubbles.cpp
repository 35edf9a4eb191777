// The guests' speech bubbles in their three orientations and the tissue box a guest asks for when
// a cup has spilled (the drink and cookie requests show the pots' and cookies' own minis). A bubble
// is a soft white oval with a tail whose tip is the bubble's anchor, the point the scene puts on the
// spot the guest points at; the asked-for picture goes on the bubble's content centre:
//   bottomleft.png:  tail tip (3, 117),   content centre (102, 67)
//   bottomright.png: tail tip (173, 117), content centre (76, 66)
//   topright.png:    tail tip (173, 20),  content centre (71, 71)
// The oval leaves room for a content picture of up to about 90 x 70 points around that centre.

#include "Families.h"
#include "art/Painter.h"
#include "art/TissueBox.h"

#include <cmath>

namespace assetgen {
namespace {

struct Bubble {
    char const* name;
    double width, height;
    double cx, cy, rx, ry; // the oval
    double tipX, tipY; // the tail's tip, the anchor
};

// Each tail leaves the oval at two points either side of where the line to the tip crosses it.
void drawBubble(Painter& p, Bubble const& bubble)
{
    cairo_t* cr = p.cr();
    auto oval = Painter::ellipse(bubble.cx, bubble.cy, bubble.rx, bubble.ry);
    double toward = std::atan2((bubble.tipY - bubble.cy) / bubble.ry, (bubble.tipX - bubble.cx) / bubble.rx);
    auto onOval = [&](double angle, double inset) {
        return std::pair{bubble.cx + (bubble.rx - inset) * std::cos(angle), bubble.cy + (bubble.ry - inset) * std::sin(angle)};
    };
    auto [ax, ay] = onOval(toward - 0.32, 6);
    auto [bx, by] = onOval(toward + 0.12, 6);
    auto tail = [=](cairo_t* k) {
        cairo_move_to(k, ax, ay);
        cairo_curve_to(k, (ax + bubble.tipX) / 2, (ay + bubble.tipY) / 2, bubble.tipX, bubble.tipY, bubble.tipX, bubble.tipY);
        cairo_curve_to(k, bubble.tipX, bubble.tipY, (bx + bubble.tipX) / 2, (by + bubble.tipY) / 2, bx, by);
        cairo_close_path(k);
    };
    auto both = [&](cairo_t* k) {
        oval(k);
        tail(k);
    };
    p.shadow(both, 2.5, 3, 0.22);
    // Outline first, then the white over its inner half, so that oval and tail read as one shape.
    p.saved([&] {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        p.stroke(both, palette::ink.lighter(0.2), 5);
        p.fill(both, palette::white);
    });
}

void speechBubbles(ArtSet& art)
{
    Bubble const bubbles[] = {
        {"bottomleft.png", 178, 124, 102, 63, 70, 54, 3, 117},
        {"bottomright.png", 178, 124, 76, 63, 70, 54, 173, 117},
        {"topright.png", 178, 132, 71, 73, 66, 54, 173, 20},
    };
    for (auto const& bubble : bubbles)
        art.add(bubble.name, bubble.width, bubble.height, [bubble](Painter& p) { drawBubble(p, bubble); });
    art.add("servetthallare_mini.png", 80, 64, drawTissueBox);
}

RegisterArtFamily const family("speechBubbles", speechBubbles);

} // namespace
} // namespace assetgen
