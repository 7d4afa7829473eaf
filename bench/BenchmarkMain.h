#pragma once

#include <functional>
#include <string>
#include <vector>

// One timed run of one side of a benchmark: answers the seconds its measured
// part took (set-up and clean-up left out), or a negative number when the
// work failed.
using TimedRun = std::function<double()>;

// The seconds `work` took, for a TimedRun to answer.
double secondsSince(std::function<void()> const& work);

// The seconds of every run of both sides and their medians.
struct SideBySide {
    std::vector<double> ours;
    std::vector<double> floor;
    bool failed { false };

    double oursMedian() const;
    double floorMedian() const;
    double ratio() const { return oursMedian() / floorMedian(); }
};

// The machines these run on are shared and noisy, so both sides are warmed
// up once and then run in turns, each repetition starting with the other
// side, so that a busy moment hits both alike; the medians are compared.
SideBySide compareSideBySide(int repetitions, TimedRun const& ours, TimedRun const& floor);

double median(std::vector<double> values);
// The value below which `fraction` of the values lie (nearest rank).
double percentile(std::vector<double> values, double fraction);

// One line of the closing table of `make bench`.
struct BenchmarkRow {
    std::string benchmark;
    std::string ours;
    std::string floor;
    std::string ratio;
    std::string goal;
    bool holds { false };
};

// Prints the row and adds it to the table file named by QV_BENCH_RESULTS
// (tab-separated), when that is set.
void reportRow(BenchmarkRow const& row);

// "12.3 ms" and "1.23"
std::string milliseconds(double seconds);
std::string fixed(double value, int decimals = 2);

// The bytes of a file read with plain stdio, as a floor reads; empty when it
// cannot be read.
std::string readWithStdio(char const* path);
