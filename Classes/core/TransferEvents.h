#pragma once

#include <memory>
#include <string>

// How far a job has got, as the desktop web site is told over the push
// channel; the numbers are the ones the site reads.
enum class TransferStatus : int {
    Downloading = 1,
    Installing = 2,
    Installed = 3,
};

// Hears how each queued theme's transfer goes; the push channel's reports to
// the desktop web site are one such listener.
class TransferEventListener {
public:
    virtual ~TransferEventListener() = default;
    virtual void transferStatusChanged(std::string const& /*themeID*/, TransferStatus, double /*progress*/) { }
    virtual void transferCancelled(std::string const& /*themeID*/) { }
};

// Where the transfer queue publishes its jobs' steps. Listeners are held
// weakly, so one that has gone simply stops hearing; the list lives for the
// process, so a listener outlives any one queue.
class TransferEvents {
public:
    static void addListener(std::weak_ptr<TransferEventListener> listener);
    static void removeListener(TransferEventListener const* listener);

    static void publishStatus(std::string const& themeID, TransferStatus status, double progress);
    static void publishCancel(std::string const& themeID);
};
