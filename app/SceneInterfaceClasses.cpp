#include "SceneInterfaceClasses.h"

#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/DishBowl.h"
#include "table/PlaceMat.h"
#include "table/TableClothView.h"
#include "table/TissueDispenser.h"

#include "ui/InterfaceLoader.h"

#include <algorithm>
#include <mutex>

namespace {

// A mat makes its three spot outlines first; the pictures the file gives it (the mat itself) go
// behind them.
std::shared_ptr<core::Object> makePlaceMat(ui::InterfaceDecoder& decoder)
{
    auto mat = PlaceMat::make(decoder.frame());
    decoder.decodeView(*mat);
    auto const children = mat->subviews();
    std::vector<std::shared_ptr<ui::View>> fromFile;
    for (auto const& child : children)
        if (child != mat->plateHint() && child != mat->cupHint() && child != mat->cookieHint())
            fromFile.push_back(child);
    std::for_each(fromFile.rbegin(), fromFile.rend(), [&](auto const& child) { mat->sendSubviewToBack(*child); });
    return mat;
}

} // namespace

void registerSceneInterfaceClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ui::InterfaceLoader::registerClass("PlaceMat", makePlaceMat);
        ui::InterfaceLoader::registerClass("AccessoryMenu", [](ui::InterfaceDecoder&) { return AccessoryMenu::make(); });
        ui::InterfaceLoader::registerClass("CookiePlate", [](ui::InterfaceDecoder&) { return CookiePlate::make(); });
        ui::InterfaceLoader::registerClass("DishBowl", [](ui::InterfaceDecoder& d) {
            // Made at the file's frame: it goes out of sight by its own height.
            auto bowl = DishBowl::make(d.frame());
            d.decodeView(*bowl);
            return bowl;
        });
        ui::InterfaceLoader::registerClass("TableClothView", [](ui::InterfaceDecoder& d) { return TableClothView::make(d.frame()); });
        ui::InterfaceLoader::registerClass("TissueDispenser", [](ui::InterfaceDecoder&) { return TissueDispenser::make(); });
    });
}
