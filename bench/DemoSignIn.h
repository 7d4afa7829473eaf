#pragma once

#include <filesystem>

// Signs the shared data source in as the local service's demo user and waits
// (bounded) for the answer; answers whether it succeeded.
bool signInAsDemo();

// Writes the app's settings for a run against `service` (its addresses, on
// `handsetRoot` and the built bundle, a 4-inch screen at scale 2) to
// `settingsFile`, makes them this process's, and signs in as the demo user
// here, so that the session the app finds is stored on the handset. False,
// with the reason printed, when any step failed.
bool prepareSignedInHandset(std::filesystem::path const& serviceSettings, std::filesystem::path const& handsetRoot,
    std::filesystem::path const& settingsFile, std::filesystem::path const& bundle);
