#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// Keeps each benchmark's time per iteration beside the usual console output.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
};

}

int runAgainstFloor(int argc, char** argv, std::string const& measured, std::string const& floor, double goal)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ours = reporter.seconds.find(measured);
    auto plain = reporter.seconds.find(floor);
    if (ours == reporter.seconds.end() || plain == reporter.seconds.end() || plain->second <= 0)
        return 0;
    double const ratio = ours->second / plain->second;
    std::printf("%s: %.3f ms, %s: %.3f ms, ratio %.2f (goal at most %.2f)\n", measured.c_str(), ours->second * 1e3, floor.c_str(),
        plain->second * 1e3, ratio, goal);
    return 0;
}
