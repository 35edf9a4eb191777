#include "KeluBrimble/KDVendorIdentifier.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <mutex>

namespace {

std::string upperCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

std::string newUuid()
{
    gchar* random = g_uuid_string_random();
    std::string uuid(random);
    g_free(random);
    return upperCased(std::move(uuid));
}

} // namespace

std::string KDVendorIdentifier::in(core::UserDefaults& store)
{
    // Two first asks at once must not make two identifiers.
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (auto stored = store.stringForKey(kDefaultsKey); stored && g_uuid_string_is_valid(stored->c_str()))
        return upperCased(*stored);
    std::string uuid = newUuid();
    store.setString(kDefaultsKey, uuid);
    store.synchronize();
    return uuid;
}
