#pragma once

#include <cstddef>

namespace platform {

// Gives memory freed in bulk back to the system once the app has been quiet
// for a moment. The heap keeps freed pictures' memory on purpose, so that the
// next pictures decode without faulting pages in again; after a long scroll
// that is tens of megabytes held for nothing once the scrolling stops.
class FreedMemory {
public:
    // Freed bytes that make a trim worth its cost.
    static constexpr std::size_t kWorthTrimming = 8u << 20;
    // How long the main loop must go without more bulk frees before the trim.
    static constexpr double kQuietSeconds = 1;

    // Tells of `bytes` let go on the main loop; once enough has gone, a trim
    // is made when kQuietSeconds pass without another such note.
    static void noteFreed(std::size_t bytes);
    // The trims made so far, for tests.
    static unsigned trimsMade();
};

}
