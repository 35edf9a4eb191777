/*
 * Looks a picture up in the app's named-picture cache first, then as a file in the kit's resource
 * bundle, trying the exact name before the name with ".png".
 */
#include "KeluBrimble/KDBundleImage.h"

#include "KeluBrimble/KDUtils.h"

std::shared_ptr<ui::Image const> bundleImageNamed(std::string_view name)
{
    if (auto appImage = ui::Image::named(name))
        return appImage;
    auto kit = KDUtils::frameworkBundle();
    if (!kit)
        return nullptr;
    auto file = kit->pathForFile(name);
    if (!file)
        file = kit->pathForResource(name, "png");
    if (!file)
        return nullptr;
    return ui::Image::fromFile(*file);
}
