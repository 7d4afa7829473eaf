/*
 * Broadcasts named notifications to weakly held observers through one shared centre kept in a
 * slot. A post queues a task on the main run loop, and that task runs delivery there. Delivery
 * matches entries by name and calls their handlers while the observer is kept alive. The centre's
 * lifetime token guards each queued task, so a centre that has been destroyed delivers nothing.
 */
#include "NotificationCenter.h"

#include "RunLoop.h"

#include "SharedSlot.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::shared()
{
    return *SharedSlot<NotificationCenter>::instance();
}

std::shared_ptr<NotificationCenter> NotificationCenter::sharedPointer()
{
    return SharedSlot<NotificationCenter>::instance();
}

void NotificationCenter::resetForTesting()
{
    SharedSlot<NotificationCenter>::enterReset();
    // Each reset puts a fresh centre in the slot. Tasks queued by a replaced centre do nothing
    // once that centre is destroyed.
    SharedSlot<NotificationCenter>::held() = std::make_shared<NotificationCenter>();
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(std::weak_ptr<void> observer, std::string name, Handler handler)
{
    // Tokens start at 1 and only grow, so each registration gets its own token and removal by
    // token erases one entry.
    ObserverToken token = m_nextToken++;
    m_entries.push_back({ token, std::move(observer), std::move(name), std::move(handler) });
    return token;
}

void NotificationCenter::removeObserver(ObserverToken token)
{
    std::erase_if(m_entries, [&](Entry const& entry) { return entry.token == token; });
}

void NotificationCenter::removeObserver(std::weak_ptr<void> const& observer)
{
    std::erase_if(m_entries, [&](Entry const& entry) { return sameOwner(entry.observer, observer); });
}

void NotificationCenter::removeObserver(std::weak_ptr<void> const& observer, std::string const& name)
{
    std::erase_if(m_entries, [&](Entry const& entry) { return entry.name == name && sameOwner(entry.observer, observer); });
}

void NotificationCenter::post(std::string name, std::any object)
{
    // The notification travels inside the task, so delivery does not depend on the caller's
    // strings.
    RunLoop::main().post(m_lifetime.guard([this, notification = Notification { std::move(name), std::move(object) }] { deliver(notification); }));
}

void NotificationCenter::deliver(Notification const& notification)
{
    // Entries of freed observers are pruned on each delivery, so they do not accumulate.
    std::erase_if(m_entries, [](Entry const& entry) { return entry.observer.expired(); });

    // Tokens are collected before any handler runs, so an observer added during delivery gets only
    // later posts.
    std::vector<ObserverToken> tokens;
    for (auto const& entry : m_entries) {
        if (entry.name == notification.name)
            tokens.push_back(entry.token);
    }
    // A handler may add or remove observers; each is looked up again.
    for (auto token : tokens) {
        auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](Entry const& entry) { return entry.token == token; });
        if (found == m_entries.end())
            continue;
        // The lock keeps the observer alive for the whole handler call.
        auto keepAlive = found->observer.lock();
        if (!keepAlive)
            continue;
        // The handler is copied because a handler that adds an observer may grow m_entries and
        // invalidate found.
        Handler handler = found->handler;
        handler(notification);
    }
}

}
