// Sound data: decoding any bytes answers a sound or the reason there is none.
#include "FuzzSupport.h"

#include "media/DecodedSound.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    requireReasonForRefusal(media::DecodedSound::decodeUncached(std::span(data, size)));
    return 0;
}
