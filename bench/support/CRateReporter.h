// The console reporter of our benchmarks, keeping each benchmark's rate
// (items per second) for the summary lines printed after the table. With
// --benchmark_repetitions a rate is the mean of the repetitions: the "mean"
// aggregate where it was reported, else the mean of the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class CRateReporter : public benchmark::ConsoleReporter
{
public:
    CRateReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    // The rate of a benchmark named as registered, with its argument if any
    // ("SimStream/H264", "Inbox/1000"); nothing when it did not run or failed.
    std::optional<double> Rate(const std::string &name) const;

private:
    struct Figures
    {
        double sum = 0;
        int runs = 0;
        std::optional<double> mean;
    };
    std::map<std::string, Figures> m_figures;
};
