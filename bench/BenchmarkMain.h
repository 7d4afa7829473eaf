#pragma once

#include <string>

// Runs the registered benchmarks and prints, after them, how much slower the
// benchmark `measured` ran than `floor` (the same work done the plainest way).
int runAgainstFloor(int argc, char** argv, std::string const& measured, std::string const& floor, double goal);
// The same for work counted in items: prints both throughputs (items a second)
// and the share of the floor's throughput that `measured` reached.
int runThroughputAgainstFloor(int argc, char** argv, std::string const& measured, std::string const& floor, double items, double goal);
