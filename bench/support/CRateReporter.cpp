/*
 * Collects rates while the console table is printed, so that they can be looked up by name after
 * the run.
 */
#include "CRateReporter.h"

#include <unistd.h>

CRateReporter::CRateReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
{ }

void CRateReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const auto found = run.counters.find("items_per_second");
        if (run.error_occurred || found == run.counters.end()) {
            continue;
        }
        // Built from these two parts only, since the full run name also carries suffixes such as
        // "/real_time", which callers of Rate leave out.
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
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> CRateReporter::Rate(const std::string &name) const
{
    const auto found = m_figures.find(name);
    if (found == m_figures.end()) {
        return std::nullopt;
    }
    if (found->second.mean) {
        return found->second.mean;
    }
    // An entry may hold only other aggregates, such as the median; dividing by zero runs would
    // give NaN.
    if (found->second.runs == 0) {
        return std::nullopt;
    }
    return found->second.sum / found->second.runs;
}
