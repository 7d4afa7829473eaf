#include "TransferQueue.h"

TransferQueue& TransferQueue::sharedQueue()
{
    static TransferQueue queue;
    return queue;
}

// Downloading, unpacking and applying arrive with the transfer jobs; until
// then a pushed theme goes no further than here.
void TransferQueue::transferThemeWithID(std::string const&, std::string const&, std::string const&, bool) { }
