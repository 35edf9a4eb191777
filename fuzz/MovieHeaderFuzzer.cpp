// Movie headers: the box walk of an MP4 / M4V file.
#include "FuzzSupport.h"

#include "media/MovieHeader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto header = media::MovieHeader::read(std::span(data, size));
    requireReasonForRefusal(header);
    if (header)
        (void)header->length();
    return 0;
}
