/*
 * Draws bytes from std::random_device, up to four per result word, then encodes them six bits at a
 * time with the base64url alphabet.
 */
#include "services/RandomId.h"

#include <random>

namespace services {

std::string randomId(std::size_t bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::random_device device;
    std::string raw;
    while (raw.size() < bytes) {
        auto word = device();
        // Only the low four bytes of each word are used, and the last word may give fewer so the
        // count is exactly `bytes`.
        for (int i = 0; i < 4 && raw.size() < bytes; ++i)
            raw.push_back(char((word >> (8 * i)) & 0xff));
    }
    std::string text;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char byte : raw) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text.push_back(alphabet[(buffer >> bits) & 0x3f]);
        }
    }
    // Leftover bits are padded with zeros on the right. For example, 16 bytes are 128 bits, which
    // make 21 full characters plus 2 bits, so 22 characters in all.
    if (bits > 0)
        text.push_back(alphabet[(buffer << (6 - bits)) & 0x3f]);
    return text;
}

} // namespace services
