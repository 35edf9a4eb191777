// Strings tables (the quoted "key" = "value"; format, UTF-16 or UTF-8, or a property list).
#include "FuzzSupport.h"

#include "core/Bundle.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    requireReasonForRefusal(core::parseStringsFile(std::string_view(reinterpret_cast<char const*>(data), size)));
    return 0;
}
