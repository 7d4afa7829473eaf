#pragma once

#include "Lifetime.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Notification {
    std::string name;
    std::any object;
};

// Broadcasts between parts that do not know each other. Observers are held
// weakly; a post is delivered on the main run loop, in post order, to the
// observers registered when it is delivered.
class NotificationCenter {
public:
    using ObserverToken = std::uint64_t;
    using Handler = std::function<void(Notification const&)>;

    static NotificationCenter& shared();
    // For an observer that may outlive the process's statics (one held by
    // the application delegate): it keeps the centre it joined.
    static std::shared_ptr<NotificationCenter> sharedPointer();
    static void resetForTesting();

    ObserverToken addObserver(std::weak_ptr<void> observer, std::string name, Handler handler);
    void removeObserver(ObserverToken token);
    void removeObserver(std::weak_ptr<void> const& observer);
    void removeObserver(std::weak_ptr<void> const& observer, std::string const& name);

    // Safe from any thread.
    void post(std::string name, std::any object = {});

private:
    struct Entry {
        ObserverToken token;
        std::weak_ptr<void> observer;
        std::string name;
        Handler handler;
    };

    void deliver(Notification const& notification);

    std::vector<Entry> m_entries;
    ObserverToken m_nextToken { 1 };
    LifetimeToken m_lifetime;
};

}
