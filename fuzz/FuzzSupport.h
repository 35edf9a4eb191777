#pragma once
// What every fuzz target checks besides "no crash": a refusal always says why.

#include "core/Result.h"

#include <cstdio>
#include <cstdlib>

template<typename T>
void requireReasonForRefusal(core::Result<T> const& result)
{
    if (!result && result.error().empty()) {
        std::fprintf(stderr, "a refusal without a reason\n");
        std::abort();
    }
}
