#pragma once
// services::randomId: an identifier of `bytes` random bytes from the system's random source, as
// base64url text without padding (16 bytes give 22 characters). For install-wide identities.

#include <cstddef>
#include <string>

namespace services {

std::string randomId(std::size_t bytes);

} // namespace services
