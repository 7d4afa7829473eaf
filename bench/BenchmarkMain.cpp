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

// Runs the benchmarks; answers the seconds per iteration of both, or false.
bool measure(int argc, char** argv, std::string const& measured, std::string const& floor, double& ourSeconds, double& floorSeconds)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ours = reporter.seconds.find(measured);
    auto plain = reporter.seconds.find(floor);
    if (ours == reporter.seconds.end() || plain == reporter.seconds.end() || plain->second <= 0 || ours->second <= 0)
        return false;
    ourSeconds = ours->second;
    floorSeconds = plain->second;
    return true;
}

}

int runAgainstFloor(int argc, char** argv, std::string const& measured, std::string const& floor, double goal)
{
    double ours = 0, plain = 0;
    if (!measure(argc, argv, measured, floor, ours, plain))
        return 0;
    double const ratio = ours / plain;
    std::printf("%s: %.3f ms, %s: %.3f ms, ratio %.2f (goal at most %.2f)\n", measured.c_str(), ours * 1e3, floor.c_str(),
        plain * 1e3, ratio, goal);
    return 0;
}

int runThroughputAgainstFloor(int argc, char** argv, std::string const& measured, std::string const& floor, double items, double goal)
{
    double ours = 0, plain = 0;
    if (!measure(argc, argv, measured, floor, ours, plain))
        return 0;
    std::printf("%s: %.0f a second, %s: %.0f a second, ratio %.2f of the floor (goal at least %.2f)\n", measured.c_str(), items / ours,
        floor.c_str(), items / plain, plain / ours, goal);
    return 0;
}
