#pragma once

// Reading the service's answers into records: the request table reads each
// answer here before a screen hears of it, and the model reads what it keeps
// (installed themes, transfers) the same way. Screens include Records.h,
// never this.
#include "Classes/core/PagedList.h"
#include "Classes/core/Records.h"
#include "platform/foundation/Json.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

// Reading a page out of the service's `result`, by the rules of its other
// fields: any part of an unexpected type counts as absent and never throws.
namespace paging {

using platform::Json;

// The entries of a list answer that are read: the first kMostItemsInAnAnswer.
inline std::size_t itemsRead(Json const& items)
{
    return std::min(items.size(), kMostItemsInAnAnswer);
}

// The page a `result` says it is, read as the handset reads a number from
// text: leading digits, else 0.
inline long pageNumber(Json const& result)
{
    auto text = platform::jsonText(result, "page");
    if (!text)
        return 0;
    std::size_t at = 0;
    while (at < text->size() && std::isspace(static_cast<unsigned char>((*text)[at])))
        ++at;
    bool negative = false;
    if (at < text->size() && ((*text)[at] == '-' || (*text)[at] == '+'))
        negative = (*text)[at++] == '-';
    long value = 0;
    for (; at < text->size() && std::isdigit(static_cast<unsigned char>((*text)[at])); ++at) {
        if (value > (LONG_MAX - 9) / 10)
            break;
        value = value * 10 + ((*text)[at] - '0');
    }
    return negative ? -value : value;
}

// A further page exists only when `more` reads "1".
inline bool hasMore(Json const& result)
{
    return platform::jsonText(result, "more") == "1";
}

// The page of records under `itemsKey`; an item that is no record can be
// neither shown nor chosen, so it is left out.
inline Page<Json> recordPage(Json const& result, std::string_view itemsKey)
{
    Page<Json> page { pageNumber(result), {}, hasMore(result) };
    auto const* items = platform::jsonMember(result, itemsKey);
    if (!items || !items->is_array())
        return page;
    std::size_t const read = itemsRead(*items);
    page.items.reserve(read);
    for (std::size_t index = 0; index < read; ++index) {
        if ((*items)[index].is_object())
            page.items.push_back((*items)[index]);
    }
    return page;
}

}

namespace records {

// One record read from its JSON object.
template <typename Record>
Record from(platform::Json const& record);
template <>
User from<User>(platform::Json const& record);
template <>
ContentSource from<ContentSource>(platform::Json const& record);
template <>
Theme from<Theme>(platform::Json const& record);
template <>
Comment from<Comment>(platform::Json const& record);
template <>
Category from<Category>(platform::Json const& record);
template <>
BuilderPicture from<BuilderPicture>(platform::Json const& record);
template <>
Transfer from<Transfer>(platform::Json const& record);

// The records under `itemsKey` of a service's `result`, with its page and
// `more`; an item that is no record is left out.
template <typename Record>
Page<Record> page(platform::Json const& result, std::string_view itemsKey)
{
    auto page = paging::recordPage(result, itemsKey);
    Page<Record> read { page.number, {}, page.more };
    read.items.reserve(page.items.size());
    for (auto const& item : page.items)
        read.items.push_back(from<Record>(item));
    return read;
}

// The records of a list, an item that is no record left out (`Items::Records`)
// or read as an empty one (`Items::Every`), for lists whose every entry
// takes a row. A list from the service is read no further than a list answer
// holds (`Bound::Answer`, paging::kMostItemsInAnAnswer); one the model keeps
// itself, such as the installed themes, every one of which is shown, is read
// whole (`Bound::None`). `entries` is a JSON array or a vector of JSON values.
enum class Items { Records,
    Every };
enum class Bound { Answer,
    None };
template <typename Record, typename Entries>
std::vector<Record> read(Entries const& entries, Items items, Bound bound)
{
    std::size_t const count = bound == Bound::Answer ? std::min(entries.size(), paging::kMostItemsInAnAnswer) : entries.size();
    std::vector<Record> read;
    read.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        auto const& item = entries[index];
        if (items == Items::Every || item.is_object())
            read.push_back(from<Record>(item));
    }
    return read;
}
// A list of the service's: anything but an array reads as none.
template <typename Record>
std::vector<Record> read(platform::Json const* array, Items items)
{
    if (!array || !array->is_array())
        return {};
    return read<Record>(*array, items, Bound::Answer);
}
template <typename Record>
std::vector<Record> list(platform::Json const* array) { return read<Record>(array, Items::Records); }
template <typename Record>
std::vector<Record> every(platform::Json const* array) { return read<Record>(array, Items::Every); }

// The object under `key` of an answer; null when it is missing or no object.
platform::Json const* object(platform::Json const& answer, std::string_view key);
// The array under `key` of an answer; null when it is missing or no array.
platform::Json const* array(platform::Json const& answer, std::string_view key);

}

// The answers of the service's lists and pages, read as their screens show
// them. A reader answers nothing when the answer holds none of what was
// asked for (a server error page, cut-off JSON, a list that is no list): the
// sender then hears the request's failure, and what it holds stays.
namespace answers {

// A page of themes under `result`'s `themes`.
std::optional<Page<Theme>> themePage(platform::Json const& answer);
// Home's featured page and, when the answer has them, the banner's adverts.
std::optional<FeaturedThemes> featuredThemes(platform::Json const& answer);
// The account's or a user's Created and Liked, each paged on its own; a
// missing list reads as an empty first page.
ThemeLists themeLists(platform::Json const& answer);
// Home's categories: `result` must be a list.
std::optional<std::vector<Category>> categories(platform::Json const& answer);
// A theme's page: `theme` must be a record.
std::optional<Theme> themeInfo(platform::Json const& answer);
// A page of comments: `result`'s `list` must be a list.
std::optional<Page<Comment>> comments(platform::Json const& answer);

// A page of records under `result`'s `list` (followers, builder pictures).
template <typename Record>
std::optional<Page<Record>> listPage(platform::Json const& answer)
{
    auto const* result = records::object(answer, "result");
    if (!result)
        return std::nullopt;
    return records::page<Record>(*result, "list");
}

}
