// The run every benchmark program shares once its benchmarks are registered:
// Google Benchmark's flags, the console report through CRateReporter, then
// the program's own figures (its ratios) from the reporter's rates.
#pragma once

#include "CRateReporter.h"

#include <benchmark/benchmark.h>

#include <functional>

// 1 for a flag Google Benchmark does not know (nothing runs), else 0.
inline int RunBenchmarks(int argc, char **argv, const std::function<void(const CRateReporter &)> &report = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (report)
        report(reporter);
    benchmark::Shutdown();
    return 0;
}
