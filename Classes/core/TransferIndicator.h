#pragma once

#include "platform/foundation/SharedResets.h"

#include <memory>
#include <string>
#include <utility>

// The Transfers tab as the transfer queue sees it: a badge with the number
// of queued transfers, and a blink when the last one has left. The model
// knows no screen; the app delegate stands behind this from launch, and
// until then the queue shows nothing.
class TransferIndicator {
public:
    virtual ~TransferIndicator() = default;

    // Decimal text; "0" hides the badge.
    virtual void setTransferBadge(std::string const& number) = 0;
    virtual void flashTransfers() = 0;

    static std::shared_ptr<TransferIndicator> current() { return slot().lock(); }
    static void setCurrent(std::weak_ptr<TransferIndicator> indicator) { slot() = std::move(indicator); }

private:
    static std::weak_ptr<TransferIndicator>& slot()
    {
        static std::weak_ptr<TransferIndicator> indicator;
        [[maybe_unused]] static bool const entered = (platform::registerReset(platform::ResetStage::State, "TransferIndicator", [] { slot().reset(); }), true);
        return indicator;
    }
};
