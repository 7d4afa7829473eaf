#pragma once

#include <cstdint>
#include <string>

// A builder save is written down as it is sent and forgotten once the
// service's answer settles it, so that an app ended before the answer
// finishes the save at its next start: a new theme is looked for first and
// sent again only when the service does not hold it.
class PendingBuilderSave {
public:
    static constexpr char const* kFile = "/private/var/mobile/Library/Quorvalent/PendingBuilderSave.json";

    // `themeData` as sent in the save, for the account `userID`.
    static void begin(std::string const& userID, std::string const& themeData, std::int64_t sentAt);
    static void forget();
    static bool isPending();
    // Finishes what an earlier run began for the user signed in now.
    static void resume();
};
