#pragma once
// ZORBEL_CHECK(condition, instead): an invariant that must never break, checked in every build type.
// When it fails it prints the condition, what to do instead, the file and the line to standard error
// and aborts. Use it for broken invariants of the program itself (a commit without a begin, a view
// made its own subview), never for outside input: that gets a result and a log line instead.

namespace core {

[[noreturn]] void checkFailed(char const* condition, char const* instead, char const* file, int line);

} // namespace core

#define ZORBEL_CHECK(condition, instead)                                      \
    do {                                                                      \
        if (!(condition)) [[unlikely]]                                        \
            ::core::checkFailed(#condition, (instead), __FILE__, __LINE__);   \
    } while (false)
