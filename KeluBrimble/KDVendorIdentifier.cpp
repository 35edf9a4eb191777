/*
 * Hands out the vendor identifier kept in the settings store. When the stored value is missing or
 * is not a UUID, it creates an upper-cased random UUID and stores it.
 */
#include "KeluBrimble/KDVendorIdentifier.h"

#include "services/SystemProbes.h"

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
    return upperCased(services::randomUuid());
}

} // namespace

std::string KDVendorIdentifier::in(core::UserDefaults& store)
{
    // Two first asks at once must not make two identifiers.
    static std::mutex lock;
    std::lock_guard guard(lock);
    // A stored UUID in lower case is returned upper-cased, but the store keeps it as it was
    // written.
    if (auto stored = store.stringForKey(kDefaultsKey); stored && services::isUuid(*stored))
        return upperCased(*stored);
    std::string uuid = newUuid();
    store.setString(kDefaultsKey, uuid);
    store.synchronize();
    return uuid;
}
