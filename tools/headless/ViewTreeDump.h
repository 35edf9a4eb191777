#pragma once
// headless::ViewTreeDump: the view tree as text, one line per view, children indented two spaces
// under their parent, back to front (model values, hidden views included):
//
//     <Class> frame=(x,y,w,h) alpha=<a>[ hidden][ tag=<n>][ image=<w>x<h>[@<scale>x]][ text="<text>"]
//
// Numbers are written shortest-exact up to 3 decimals ("12.5", "0.333"). `image` is the picture an
// image view shows (its size in points); `text` the text a label shows. Main thread.

#include <string>

namespace ui {
class View;
}

namespace headless {

class ViewTreeDump {
public:
    static std::string dump(ui::View const& root);
    // A number as the dump writes it.
    static std::string number(double value);
};

} // namespace headless
