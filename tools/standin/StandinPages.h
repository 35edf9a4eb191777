#pragma once
// The stand-in's own pages and picture: the promotion page, the parents' page (which calls every native
// handler of the page bridge from its buttons) and the promotion tile's picture, drawn on request.

#include <string>

namespace standin {

// The page a tap on the promotion tile opens.
std::string promotionPage();
// The maker's parents' page, opened after the year-of-birth gate.
std::string parentsPage();
// The promotion tile's picture, `pixels` square, as PNG bytes ("" when it cannot be drawn).
std::string promotionTilePicture(int pixels);

} // namespace standin
