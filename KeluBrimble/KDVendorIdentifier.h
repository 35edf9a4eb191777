#pragma once
// KDVendorIdentifier: this installation's identifier for the app's vendor, an upper-case UUID text made
// on the first ask and kept in the settings store, so it stays the same across launches until the
// app's settings are removed. A stored value that is not a UUID is replaced. Thread-safe.

#include "core/UserDefaults.h"

#include <string>
#include <string_view>

class KDVendorIdentifier {
public:
    KDVendorIdentifier() = delete;

    // The identifier kept in `store`, made and stored (and the store synchronised) when it has none.
    static std::string in(core::UserDefaults& store);

    static constexpr std::string_view kDefaultsKey = "KeluBrimbleVendorIdentifier";
};
