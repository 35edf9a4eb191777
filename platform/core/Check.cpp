/*
 * Prints the failed check's condition, advice and location to standard error, then aborts.
 */
#include "core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace core {

void checkFailed(char const* condition, char const* instead, char const* file, int line)
{
    std::fprintf(stderr, "Check failed: %s\n  %s\n  at %s:%d\n", condition, instead, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace core
