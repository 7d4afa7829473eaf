#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One page of a list as the service hands it out: its number, its items in
// the order sent, and whether a further page exists.
template <typename Item>
struct Page {
    long number { 0 };
    std::vector<Item> items;
    bool more { false };
};

// A list that the service hands out page by page, as every paged screen
// holds it (the theme lists, a user's followers, the builder's pictures):
// every item received so far, the page last merged and whether another page
// is offered. It also knows whether a page is out, whether any page has come
// and whether the last one asked for failed.
template <typename Item>
class PagedList {
public:
    enum class Merge {
        // A first page (1 or less, or none at all) starts the list again.
        Replaced,
        // A later page adds its items after the held ones.
        Appended,
        // A page that is held already changes nothing, so a late or second
        // answer for it never shows its items twice.
        Repeated,
    };

    Merge receive(Page<Item> page)
    {
        m_loading = false;
        m_failed = false;
        bool const wasLoaded = std::exchange(m_loaded, true);
        if (page.number <= 1) {
            m_sharedItems.reset();
            m_items = std::move(page.items);
            m_page = page.number;
            m_more = page.more;
            return Merge::Replaced;
        }
        if (wasLoaded && page.number <= m_page)
            return Merge::Repeated;
        auto& items = ownItems();
        for (auto& item : page.items)
            items.push_back(std::move(item));
        m_page = page.number;
        m_more = page.more;
        return Merge::Appended;
    }

    // A list read whole (no page and never more) whose items another holder
    // keeps too: held as they are, and copied only once this list changes
    // one, so that showing thousands costs no copy of them.
    void receiveWhole(std::shared_ptr<std::vector<Item> const> items)
    {
        receive(Page<Item> {});
        m_sharedItems = std::move(items);
    }

    // A page was asked for; it is out until its answer or its failure, and
    // an earlier failure is over.
    void startLoading()
    {
        m_loading = true;
        m_failed = false;
    }
    // The page asked for did not come: what is held stays as it was.
    void fail()
    {
        m_loading = false;
        m_failed = true;
    }
    // Back to how a new list starts: nothing held, nothing asked.
    void clear() { *this = PagedList(); }

    std::vector<Item> const& items() const { return m_sharedItems ? *m_sharedItems : m_items; }
    std::size_t count() const { return items().size(); }
    bool isEmpty() const { return items().empty(); }
    // Items are changed in place (a like); null past the end.
    Item* at(std::size_t index) { return index < count() ? &ownItems()[index] : nullptr; }
    Item const* at(std::size_t index) const { return index < count() ? &items()[index] : nullptr; }
    // An item made here rather than sent (a new upload) comes first.
    void insertFirst(Item item)
    {
        auto& items = ownItems();
        items.insert(items.begin(), std::move(item));
    }
    bool removeAt(std::size_t index)
    {
        if (index >= count())
            return false;
        auto& items = ownItems();
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }

    long page() const { return m_page; }
    bool hasMore() const { return m_more; }
    // The page to ask for next: the held page plus one.
    long nextPage() const { return m_page < LONG_MAX ? m_page + 1 : m_page; }
    std::string nextPageText() const { return std::to_string(nextPage()); }
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }

private:
    // The items to change: a shared list is copied first.
    std::vector<Item>& ownItems()
    {
        if (m_sharedItems) {
            m_items = *m_sharedItems;
            m_sharedItems.reset();
        }
        return m_items;
    }

    std::vector<Item> m_items;
    // Items kept with another holder, in place of m_items, until one changes.
    std::shared_ptr<std::vector<Item> const> m_sharedItems;
    long m_page { 0 };
    bool m_more { false };
    bool m_loaded { false };
    bool m_loading { false };
    bool m_failed { false };
};

namespace paging {

// A page asks for at most a hundred items, and a list answer is read no
// further than this many: a record built from an answer takes hundreds of
// bytes for each byte of `{}` it came from, so a list of millions of empty
// records would take gigabytes and minutes before a row could show. What
// lies past the bound is dropped before any record is made of it.
constexpr std::size_t kMostItemsInAnAnswer = 1000;

}
