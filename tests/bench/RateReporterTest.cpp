// The rates the benchmarks print in their summaries.
#include "CRateReporter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

// Splits the name at its first slash, so "Inbox/1000" has the function name "Inbox" and the
// arguments "1000". A non-empty aggregate name turns the run into an aggregate.
BenchRun MakeRun(const std::string &name, double rate, const std::string &aggregate = std::string())
{
    BenchRun run;
    const size_t slash = name.find('/');
    run.run_name.function_name = name.substr(0, slash);
    if (slash != std::string::npos) {
        run.run_name.args = name.substr(slash + 1);
    }
    if (!aggregate.empty()) {
        run.run_type = BenchRun::RT_Aggregate;
        run.aggregate_name = aggregate;
    }
    // A counter without flags is taken as it is, not divided by a run time.
    run.counters["items_per_second"] = benchmark::Counter(rate);
    return run;
}

class RateReporterTest : public testing::Test
{
protected:
    RateReporterTest()
    {
        m_reporter.SetOutputStream(&m_out);
        m_reporter.SetErrorStream(&m_out);
    }

    // Declared before the reporter, which keeps pointers to it, so it is destroyed after it.
    std::ostringstream m_out;
    CRateReporter m_reporter;
};

} // namespace

TEST_F(RateReporterTest, RepetitionsGiveTheirMeanNotTheLastAggregate)
{
    m_reporter.ReportRuns(
        { MakeRun("SimStream/H264", 100), MakeRun("SimStream/H264", 200), MakeRun("SimStream/H264", 300) });
    // The "cv" comes last, so a reporter that kept the latest value would answer 0.41 instead of
    // (100 + 200 + 300) / 3 = 200. The median differs from the mean to tell those two apart.
    m_reporter.ReportRuns({ MakeRun("SimStream/H264", 200, "mean"), MakeRun("SimStream/H264", 190, "median"),
        MakeRun("SimStream/H264", 81.6, "stddev"), MakeRun("SimStream/H264", 0.41, "cv") });
    ASSERT_TRUE(m_reporter.Rate("SimStream/H264"));
    EXPECT_DOUBLE_EQ(*m_reporter.Rate("SimStream/H264"), 200);

    // Aggregates only (--benchmark_report_aggregates_only): the mean.
    m_reporter.ReportRuns({ MakeRun("BareEncode/H264", 500, "mean"), MakeRun("BareEncode/H264", 0.1, "cv") });
    EXPECT_DOUBLE_EQ(*m_reporter.Rate("BareEncode/H264"), 500);

    // Runs without aggregates: their mean.
    m_reporter.ReportRuns({ MakeRun("Inbox/1000", 10), MakeRun("Inbox/1000", 30) });
    EXPECT_DOUBLE_EQ(*m_reporter.Rate("Inbox/1000"), 20);
    // A name that merely begins with a reported one must not match it.
    EXPECT_FALSE(m_reporter.Rate("Inbox/10000"));
}

TEST_F(RateReporterTest, FailedRunsHaveNoRate)
{
    BenchRun failed = MakeRun("SimStream/H265", 50);
    // The run still carries its counter of 50, so the error flag alone must keep the rate out.
    failed.error_occurred = true;
    m_reporter.ReportRuns({ failed });
    EXPECT_FALSE(m_reporter.Rate("SimStream/H265"));
}
