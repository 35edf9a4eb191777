#pragma once
// bundleImageNamed: a picture the kit asks for by name. The app's own picture of that name wins (the
// app's named-picture cache, which also picks the variant for the screen scale); otherwise the kit
// resource bundle's file of exactly that name, else the name with ".png". Nothing when no file is found
// or it is not a picture; nothing is logged.

#include "ui/Image.h"

#include <memory>
#include <string_view>

std::shared_ptr<ui::Image const> bundleImageNamed(std::string_view name);
