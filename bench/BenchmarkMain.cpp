/*
 * Times work on the steady clock and compares two timed runs side by side. compareSideBySide
 * alternates which run goes first on each repetition and collects their seconds into separate
 * lists, whose medians come from percentile. reportRow prints a result line and, when
 * QV_BENCH_RESULTS names a file, also appends the same fields to it, tab-separated. Small helpers
 * format milliseconds and fixed decimals and read a whole file into a string.
 */
#include "BenchmarkMain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

double secondsSince(std::function<void()> const& work)
{
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double SideBySide::oursMedian() const
{
    return median(ours);
}

double SideBySide::floorMedian() const
{
    return median(floor);
}

SideBySide compareSideBySide(int repetitions, TimedRun const& ours, TimedRun const& floor)
{
    SideBySide result;
    // Each run is called once before any timing and its result discarded; a negative result from
    // either marks the comparison failed.
    if (ours() < 0 || floor() < 0) {
        result.failed = true;
        return result;
    }
    for (int repetition = 0; repetition < repetitions; ++repetition) {
        // Even repetitions run ours first and odd ones run floor first, so neither side always
        // takes the first turn.
        bool const oursFirst = repetition % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            bool const isOurs = oursFirst == (turn == 0);
            double const seconds = isOurs ? ours() : floor();
            if (seconds < 0) {
                result.failed = true;
                return result;
            }
            (isOurs ? result.ours : result.floor).push_back(seconds);
        }
    }
    return result;
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for four values and fraction 0.5, rank is 2, which gives the second smallest
    // value; fraction 0 gives rank 0, which is clamped to the smallest value.
    auto const rank = std::size_t(std::ceil(fraction * double(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void reportRow(BenchmarkRow const& row)
{
    std::printf("%s: ours %s, floor %s, ratio %s (goal %s): %s\n", row.benchmark.c_str(), row.ours.c_str(), row.floor.c_str(), row.ratio.c_str(),
        row.goal.c_str(), row.holds ? "holds" : "misses");
    std::fflush(stdout);
    char const* file = std::getenv("QV_BENCH_RESULTS");
    // When the variable is unset or empty, the row goes only to stdout.
    if (!file || !*file)
        return;
    std::FILE* table = std::fopen(file, "a");
    if (!table)
        return;
    std::fprintf(table, "%s\t%s\t%s\t%s\t%s\t%s\n", row.benchmark.c_str(), row.ours.c_str(), row.floor.c_str(), row.ratio.c_str(), row.goal.c_str(),
        row.holds ? "holds" : "misses");
    std::fclose(table);
}

std::string milliseconds(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string readWithStdio(char const* path)
{
    std::string bytes;
    std::FILE* stream = std::fopen(path, "rb");
    if (!stream)
        return bytes;
    char buffer[8192];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        bytes.append(buffer, count);
    std::fclose(stream);
    return bytes;
}
