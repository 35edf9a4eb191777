#pragma once
// Which addresses the services send to: https anywhere, plain http only to this machine's loopback
// (127.0.0.0/8, ::1, "localhost"), which the local stand-in and the tests use.

#include <string_view>

namespace services {

bool isAllowedServiceAddress(std::string_view address);

} // namespace services
