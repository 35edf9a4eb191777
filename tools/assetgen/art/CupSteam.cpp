// The two frame animations above a cup: steam curling up while tea is poured, and a little puff
// cloud when the cup is full. The cup places both views by their top-left corner, relative to its
// own (120-point table picture): the steam at (-50, -100), the puff at (-50, -130). Both pictures
// are 220 points wide, so that they stand centred over the cup, and reach down to the middle of the
// cup's opening (the steam 160 points tall, the puff 190), so that both rise out of the drink.
//
// Frame numbers are times: steam frame n shows 3.0 s * n / 69, puff frame n 3.5 s * n / 90 (the
// views play them over those durations). The frame lists skip number 9, and so does this family.
// Frame 0 of each is empty: it is the views' still picture, which every cup shows whenever the
// animation is not running, and each animation fades out before its last frame, so that nothing
// jumps when the still picture comes back.
//
// Drawing stays cheap (there are 159 frames at two scales): a handful of stroked and filled paths
// per frame, faded through one mask or one group alpha, with no blur.

#include "Families.h"
#include "art/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace assetgen {
namespace {

double const kWidth = 220;
double const kSteamHeight = 160;
double const kPuffHeight = 190;
double const kCentreX = kWidth / 2; // over the cup's centre

// A pale blue-grey edge keeps white vapour readable over white cups and the cream cloth.
Color const kVapourEdge = Color::rgb(0xbccde0);

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double easeOut(double u) { return 1 - (1 - u) * (1 - u); }

// --- Steam ---------------------------------------------------------------------------------------

int const kSteamLastFrame = 69;
double const kSteamSeconds = 3.0;
double const kSteamBase = 150; // just above the drink's surface
double const kSteamRise = 138; // how high a strand climbs before it is gone

// One strand of steam: it leaves the drink at `emitted`, rises for `life` seconds swaying from side
// to side (first towards `side`), thickening as it climbs, and shrinks away at the top.
struct Strand {
    double emitted;
    double life;
    double x; // offset from the centre at the surface
    double side; // +1 or -1
};

std::array<Strand, 6> const kStrands{{
    {0.05, 1.25, 0, 1},
    {0.35, 1.2, -18, -1},
    {0.7, 1.25, 17, 1},
    {1.05, 1.2, -6, -1},
    {1.4, 1.2, 10, 1},
    {1.75, 1.2, -14, -1},
}};

// The strand's centre line at height h above the surface, at time t.
double strandX(Strand const& s, double h, double t)
{
    double along = h / kSteamRise;
    double sway = 3 + 13 * along;
    return kCentreX + s.x + s.side * sway * std::sin(along * 2.3 * M_PI + t * 1.8);
}

// The part of a strand above the surface at time t, as heights (tail, head); nothing when it has
// not left the drink yet or is gone.
std::optional<std::pair<double, double>> visibleSpan(Strand const& strand, double t)
{
    double u = (t - strand.emitted) / strand.life;
    if (u <= 0 || u >= 1)
        return std::nullopt;
    double head = kSteamRise * std::pow(u, 0.8);
    double tail = std::max(0.0, head - 82 * std::sin(M_PI * u));
    if (head - tail < 0.5)
        return std::nullopt;
    return std::pair{tail, head};
}

// Strokes the visible part of every strand at time t, `extra` points wider than the strand itself.
void strokeStrands(cairo_t* cr, double t, double extra, Color color)
{
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (auto const& strand : kStrands) {
        auto span = visibleSpan(strand, t);
        if (!span)
            continue;
        auto [tail, head] = *span;
        // Short pieces, each as wide as the strand at its height, joined by their round caps.
        int const pieces = 10;
        for (int i = 0; i < pieces; ++i) {
            double h0 = tail + (head - tail) * i / pieces, h1 = tail + (head - tail) * (i + 1) / pieces;
            double hm = (h0 + h1) / 2;
            cairo_set_line_width(cr, 6 + 8 * hm / kSteamRise + extra);
            cairo_move_to(cr, strandX(strand, h0, t), kSteamBase - h0);
            cairo_line_to(cr, strandX(strand, h1, t), kSteamBase - h1);
            cairo_stroke(cr);
        }
    }
}

void drawSteam(Painter& p, int frame)
{
    cairo_t* cr = p.cr();
    double t = kSteamSeconds * frame / kSteamLastFrame;
    double top = -1;
    for (auto const& strand : kStrands) {
        if (auto span = visibleSpan(strand, t))
            top = std::max(top, span->second);
    }
    if (top < 0)
        return; // nothing in the air
    // The group only as large as the strands (with their haze), which keeps the many frames cheap.
    cairo_rectangle(cr, kCentreX - 60, kSteamBase - top - 16, 120, top + 30);
    cairo_clip(cr);
    cairo_push_group(cr);
    strokeStrands(cr, t, 12, palette::white.withAlpha(0.3)); // a soft haze about each strand
    strokeStrands(cr, t, 3, kVapourEdge);
    strokeStrands(cr, t, 0, palette::white);
    cairo_pop_group_to_source(cr);
    // Thinner towards the top: the vapour fades as it rises.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, kSteamBase, 0, kSteamBase - kSteamRise);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0.95);
    cairo_pattern_add_color_stop_rgba(fade, 0.5, 0, 0, 0, 0.8);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
}

// --- Puff ----------------------------------------------------------------------------------------

int const kPuffLastFrame = 90;
double const kPuffSeconds = 3.5;

// One cloud: it pops out of the cup at `emitted`, drifts from (x0, y0) to (x1, y1) growing to
// `radius`, and fades away over the last part of its `life`.
struct Cloud {
    double emitted;
    double life;
    double x0, y0, x1, y1;
    double radius;
};

std::array<Cloud, 3> const kClouds{{
    {0.05, 2.6, kCentreX, 150, kCentreX, 66, 30},
    {0.45, 2.4, kCentreX - 26, 158, kCentreX - 62, 92, 17},
    {0.8, 2.5, kCentreX + 24, 158, kCentreX + 60, 86, 15},
}};

// A round, friendly cloud of five bumps about (cx, cy).
Painter::Path cloudShape(double cx, double cy, double r)
{
    return [=](cairo_t* cr) {
        struct Bump {
            double dx, dy, r;
        };
        for (auto b : {Bump{0, 0, 1}, Bump{-0.78, 0.22, 0.68}, Bump{0.78, 0.22, 0.68}, Bump{-0.4, -0.5, 0.62}, Bump{0.42, -0.42, 0.58}}) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + b.dx * r, cy + b.dy * r, b.r * r, 0, 2 * M_PI);
        }
    };
}

void drawPuff(Painter& p, int frame)
{
    cairo_t* cr = p.cr();
    double t = kPuffSeconds * frame / kPuffLastFrame;
    for (auto const& cloud : kClouds) {
        double u = (t - cloud.emitted) / cloud.life;
        if (u <= 0 || u >= 1)
            continue;
        // Pops out a little too big in the first quarter second, then settles and keeps growing.
        double pop = clamp01((t - cloud.emitted) / 0.25);
        double size = cloud.radius * (0.35 + 0.65 * easeOut(pop) + 0.12 * std::sin(M_PI * pop) + 0.25 * u);
        double drift = u * (0.5 + 0.5 * u); // lingers over the cup at first, then floats off
        double cx = cloud.x0 + (cloud.x1 - cloud.x0) * drift, cy = cloud.y0 + (cloud.y1 - cloud.y0) * drift;
        double alpha = u < 0.5 ? 1 : 1 - (u - 0.5) / 0.5;
        auto shape = cloudShape(cx, cy, size);
        p.saved([&] {
            // The group only as large as the cloud and its edge.
            cairo_rectangle(cr, cx - 1.5 * size - 4, cy - 1.15 * size - 4, 3 * size + 8, 2.1 * size + 8);
            cairo_clip(cr);
            cairo_push_group(cr);
            // The edge first and the white over its inner half, so that the bumps merge into one cloud.
            p.stroke(shape, kVapourEdge, 5);
            p.fillLit(shape, palette::white);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.95 * alpha);
        });
    }
}

// --- Registration --------------------------------------------------------------------------------

std::string frameName(char const* format, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

void cupSteam(ArtSet& art)
{
    for (int n = 0; n <= kSteamLastFrame; ++n) {
        if (n != 9)
            art.add(frameName("Animation_rok_ny_%03d.png", n), kWidth, kSteamHeight, [n](Painter& p) { drawSteam(p, n); });
    }
    for (int n = 0; n <= kPuffLastFrame; ++n) {
        if (n != 9)
            art.add(frameName("Animation_puff%04d.png", n), kWidth, kPuffHeight, [n](Painter& p) { drawPuff(p, n); });
    }
}

RegisterArtFamily const family("cupSteam", cupSteam);

} // namespace
} // namespace assetgen
