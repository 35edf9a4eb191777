#pragma once
// assetgen tissue box: the blue box of tissues, seen from above and a little from the front, with a
// tissue standing out of its slot. The dispenser on the table and the guests' bubble (asking for a
// tissue) show the same box; it is drawn to fill the painter, line widths following its size.

namespace assetgen {

class Painter;

void drawTissueBox(Painter& painter);

} // namespace assetgen
