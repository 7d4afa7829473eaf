/*
 * Holds the one shared application delegate in a function-local slot. It is made on the first
 * request unless one was set before.
 */
#include "QuorvalentAppDelegate.h"

namespace {

std::shared_ptr<QuorvalentAppDelegate>& sharedSlot()
{
    static std::shared_ptr<QuorvalentAppDelegate> shared;
    return shared;
}

}

std::shared_ptr<QuorvalentAppDelegate> QuorvalentAppDelegate::sharedDelegate()
{
    auto& slot = sharedSlot();
    // After the slot is set to null, the next call builds a new delegate.
    if (!slot)
        slot = std::make_shared<QuorvalentAppDelegate>();
    return slot;
}

void QuorvalentAppDelegate::setSharedDelegate(std::shared_ptr<QuorvalentAppDelegate> delegate)
{
    sharedSlot() = std::move(delegate);
}
