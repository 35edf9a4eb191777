// JSON from outside: any bytes are read or refused with a reason; what is read writes back and reads
// again as the same value.
#include "FuzzSupport.h"

#include "core/Json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto value = core::Json::parse(std::string_view(reinterpret_cast<char const*>(data), size));
    requireReasonForRefusal(value);
    if (!value)
        return 0;
    if (auto written = core::Json::serialize(*value)) {
        auto again = core::Json::parse(*written);
        if (!again || !(*again == *value)) {
            std::fprintf(stderr, "a written document does not read back as itself\n");
            std::abort();
        }
    }
    return 0;
}
