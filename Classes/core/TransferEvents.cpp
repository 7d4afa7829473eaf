/*
 * Keeps one process-wide list of weakly held transfer listeners and passes status and cancel
 * reports to those still alive, in the order they were added. Entries whose listener has gone are
 * dropped whenever the list is walked or a listener is removed.
 */
#include "TransferEvents.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<std::weak_ptr<TransferEventListener>>& listeners()
{
    // A function-local static, built on first use and kept for the life of the process.
    static std::vector<std::weak_ptr<TransferEventListener>> list;
    return list;
}

// The live listeners, in the order they came; those gone are dropped.
std::vector<std::shared_ptr<TransferEventListener>> liveListeners()
{
    auto& list = listeners();
    std::erase_if(list, [](auto const& listener) { return listener.expired(); });
    // Calls go to strong copies in a separate vector, so a listener that removes itself or loses
    // its last owner during a callback does not disturb the loop.
    std::vector<std::shared_ptr<TransferEventListener>> live;
    for (auto const& listener : list) {
        if (auto locked = listener.lock())
            live.push_back(std::move(locked));
    }
    return live;
}

}

void TransferEvents::addListener(std::weak_ptr<TransferEventListener> listener)
{
    auto const added = listener.lock();
    // A listener that has already gone is never stored.
    if (!added)
        return;
    auto& list = listeners();
    // Duplicates are judged by the object pointed to, so adding the same listener twice keeps one
    // entry; expired entries lock to null and never match.
    bool const known = std::any_of(list.begin(), list.end(), [&](auto const& held) { return held.lock() == added; });
    if (!known)
        list.push_back(std::move(listener));
}

void TransferEvents::removeListener(TransferEventListener const* listener)
{
    std::erase_if(listeners(), [listener](auto const& held) {
        auto const locked = held.lock();
        // Removing any listener also clears out every expired entry.
        return !locked || locked.get() == listener;
    });
}

void TransferEvents::publishStatus(std::string const& themeID, TransferStatus status, double progress)
{
    for (auto const& listener : liveListeners())
        listener->transferStatusChanged(themeID, status, progress);
}

void TransferEvents::publishCancel(std::string const& themeID)
{
    for (auto const& listener : liveListeners())
        listener->transferCancelled(themeID);
}
