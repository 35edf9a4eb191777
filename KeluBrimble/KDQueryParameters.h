#pragma once
// The kit's two address helpers for query keys: escaping a key or value, and adding pairs to an
// address's query. Pure text functions; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text percent-encoded for a query key or value: everything but the ASCII letters and digits and
// "-", ".", "_", "~" becomes the %XX form (upper-case hex) of each of its UTF-8 bytes; a space is
// %20, never "+".
std::string kd_escapeQueryParameter(std::string_view text);

// `address` with the pairs appended to its query, in the order given: each key=value escaped, joined
// by "&" (also to a query the address already has, which stays as it is); the fragment stays last; the
// "?" is written even when the query ends up empty. Nothing when `address` is not a valid address.
std::optional<std::string> kd_URLByAddingQueryParams(std::string_view address, std::vector<std::pair<std::string, std::string>> const& params);
