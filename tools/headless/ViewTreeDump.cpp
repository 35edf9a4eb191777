/*
 * Writes a view tree as indented text: dump starts the recursive dumpView at depth 0, and each
 * call appends one line for its view, then recurses into the subviews in the order they are
 * stored, all into one shared string. Every number goes through number, which rounds to three
 * decimals and trims the fixed-point text.
 */
#include "headless/ViewTreeDump.h"

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <cmath>
#include <cstdio>

namespace headless {

namespace {

void dumpView(ui::View const& view, int depth, std::string& out)
{
    // Two spaces per level, so a view at depth 2 is indented by four.
    out.append(std::size_t(depth) * 2, ' ');
    out += view.className();
    ui::Rect f = view.frame();
    out += " frame=(" + ViewTreeDump::number(f.origin.x) + "," + ViewTreeDump::number(f.origin.y) + "," + ViewTreeDump::number(f.size.width)
        + "," + ViewTreeDump::number(f.size.height) + ")";
    out += " alpha=" + ViewTreeDump::number(view.alpha());
    if (view.isHidden())
        out += " hidden";
    if (view.tag() != 0)
        out += " tag=" + std::to_string(view.tag());
    // Picture details are written only for an image view that currently has an image; the scale
    // suffix appears only when the scale is not 1, e.g. "image=48x48@2x".
    if (auto const* imageView = dynamic_cast<ui::ImageView const*>(&view); imageView && imageView->image()) {
        auto const& image = *imageView->image();
        if (!image.name().empty())
            out += " picture=" + image.name();
        out += " image=" + ViewTreeDump::number(image.size().width) + "x" + ViewTreeDump::number(image.size().height);
        if (image.scale() != 1)
            out += "@" + ViewTreeDump::number(image.scale()) + "x";
    }
    if (auto const* label = dynamic_cast<ui::Label const*>(&view))
        out += " text=\"" + label->text() + "\"";
    out += '\n';
    for (auto const& child : view.subviews())
        dumpView(*child, depth + 1, out);
}

} // namespace

std::string ViewTreeDump::dump(ui::View const& root)
{
    std::string out;
    dumpView(root, 0, out);
    return out;
}

std::string ViewTreeDump::number(double value)
{
    // Rounds to thousandths before formatting, so 0.33349 becomes 0.333 and 12.5 stays 12.5.
    double rounded = std::round(value * 1000) / 1000;
    if (rounded == 0)
        rounded = 0; // no "-0"
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", rounded);
    std::string text = buffer;
    // For finite values "%.3f" always writes three digits after the point, so trimming stops at
    // the point at worst: "12.500" becomes "12.5", and "3.000" becomes "3." and then "3".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace headless
