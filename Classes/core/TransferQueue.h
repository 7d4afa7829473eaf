#pragma once

#include <string>

// The queue of theme installs. Only the entry through which the push channel
// hands over a theme that the desktop web site sent is here so far.
class TransferQueue {
public:
    static TransferQueue& sharedQueue();

    // Queues a theme; `apply` makes it the active theme once installed,
    // without asking.
    void transferThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply);
};
