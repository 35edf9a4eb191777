// Property lists, XML and binary: any bytes are read or refused with a reason, never abort; what is
// read writes back in both encodings and reads again.
#include "FuzzSupport.h"

#include "core/PropertyList.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto value = core::PropertyList::parse(std::string_view(reinterpret_cast<char const*>(data), size));
    requireReasonForRefusal(value);
    if (value) {
        (void)core::PropertyList::parse(core::PropertyList::toBinary(*value));
        (void)core::PropertyList::parse(core::PropertyList::toXML(*value));
    }
    return 0;
}
