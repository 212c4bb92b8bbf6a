// The console report of a benchmark program that also keeps each
// benchmark's items-per-second figure, so the program can print its ratios at
// the end. With --benchmark_repetitions a figure is the mean of the
// repetitions: the "mean" aggregate where it was reported, else the mean of
// the runs (never the figure of whichever line came last).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

class CRateReporter : public benchmark::ConsoleReporter
{
public:
    CRateReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto found = run.counters.find("items_per_second");
            if (run.error_occurred || found == run.counters.end()) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            Figures &figures = m_figures[name];
            if (run.run_type == Run::RT_Iteration) {
                figures.sum += found->second.value;
                ++figures.runs;
            } else if (run.aggregate_name == "mean") {
                figures.mean = found->second.value;
            } else {
                continue;
            }
            rates[name] = figures.mean ? *figures.mean : figures.sum / figures.runs;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The rate of a benchmark by its name as registered, with its argument if
    // any ("SimStream/H264", "Inbox/1000"); nothing when it did not run or failed.
    std::optional<double> Rate(const std::string &name) const
    {
        const auto found = rates.find(name);
        return found == rates.end() ? std::nullopt : std::optional<double>(found->second);
    }

    // For each pair of (our path, its floor) that both ran, prints how many
    // times the floor's time our path takes.
    void PrintRatios(std::initializer_list<std::pair<const char *, const char *>> pairs) const
    {
        for (const auto &pair : pairs) {
            const auto ours = Rate(pair.first);
            const auto floor = Rate(pair.second);
            if (ours && floor)
                std::printf("%s: %.2f x the time of %s\n", pair.first, *floor / *ours, pair.second);
        }
    }

    // Items per second by benchmark name (as Rate() names them).
    std::map<std::string, double> rates;

private:
    struct Figures
    {
        double sum = 0;
        int runs = 0;
        std::optional<double> mean;
    };
    std::map<std::string, Figures> m_figures;
};
