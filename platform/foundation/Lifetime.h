#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// The one way a callback is held by something that can outlive the object
// it calls back: a control's action, a notification's observer, a timer, a
// task posted to the loop. The caller holds the object weakly, and a call
// that comes once the object has gone does nothing.
//
// - weakAction(*this, &Screen::member): for an object held by a shared_ptr
//   (a view, a controller, a model object), once it is (not in its
//   constructor, where it has no owner yet).
// - LifetimeToken: for an object that is not, or for what its constructor
//   sets up; the object holds the token and the caller the token's weak().
namespace platform {

// The object itself, weakly and with its own type, while a shared_ptr owns
// it (through enable_shared_from_this); empty before that.
template <typename Object>
std::weak_ptr<Object> weakSelf(Object& object)
{
    if (auto owner = object.weak_from_this().lock())
        return std::shared_ptr<Object>(owner, &object);
    return {};
}

// A callback that calls `member` on `object` while it lives and does nothing
// after. The callback's own arguments (the control that was tapped, the
// notification) reach the member when it takes them, and are dropped when it
// takes none.
template <typename Object, typename Member>
auto weakAction(Object& object, Member member)
{
    return [weak = weakSelf(object), member](auto&&... arguments) {
        auto self = weak.lock();
        if (!self)
            return;
        if constexpr (std::is_invocable_v<Member, Object&, decltype(arguments)...>)
            std::invoke(member, *self, std::forward<decltype(arguments)>(arguments)...);
        else
            std::invoke(member, *self);
    };
}

// What an object hands a caller to hold weakly in place of itself: it
// expires with the object. A copy of the object is another object, so it
// gets a token of its own.
class LifetimeToken {
public:
    LifetimeToken() = default;
    LifetimeToken(LifetimeToken const&) { }
    LifetimeToken& operator=(LifetimeToken const&) { return *this; }

    // What a caller holds (a control's target, an observer, a timer's
    // target).
    std::weak_ptr<void> weak() const { return m_token; }
    operator std::weak_ptr<void>() const { return m_token; }

    // `work`, run only while the token lives, for callers that take no
    // target of their own (a task posted to the loop).
    template <typename Work>
    auto guard(Work work) const
    {
        return [alive = weak(), work = std::move(work)](auto&&... arguments) mutable {
            if (alive.lock())
                work(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    std::shared_ptr<int> m_token { std::make_shared<int>(0) };
};

}
