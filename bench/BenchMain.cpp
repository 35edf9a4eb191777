// The main of every benchmark program: the measured code reaches the shared services through the
// core::Context made here.

#include "core/Context.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    core::Context context;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
