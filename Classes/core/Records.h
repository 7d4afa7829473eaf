#pragma once

#include "Classes/core/PagedList.h"
#include "platform/foundation/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The service's records as the screens read them, each read once from its
// answer. A member that is missing or of another type reads as empty text,
// 0 or false, so that no answer can throw; texts keep the service's HTML
// character references and the screens decode what they show.

// A person: a theme's creator, a follower, a profile.
struct User {
    std::string id;
    std::string username;
    std::string icon;
    // A profile's own page carries the rest.
    std::string fullName;
    std::string location;
    std::string bio;
    std::string website;
    // Counts are shown as the service writes them.
    std::string followers;
    std::string following;
    std::string themeCount;
    std::string commentCount;
    bool followed { false };
    bool privateAccount { false };

    static User from(platform::Json const& record);
};

// One place a theme took its content from, as the theme page lists them.
struct ContentSource {
    std::string name;
    std::string creator;
    std::string url;

    static ContentSource from(platform::Json const& record);
};

struct Theme {
    std::string id;
    std::string name;
    std::string thumb;
    std::string description;
    std::string device;
    // Seconds since 1970, read from text as the handset reads a decimal.
    double created { 0 };
    User creator;
    // Read as a whole number from 0 to kMostLikes, the most a like button
    // shows; a like steps within that range.
    static constexpr long kMostLikes = 999'999'999;
    long likes { 0 };
    bool liked { false };
    // Shown as the service writes them.
    std::string views;
    std::string downloads;
    std::string comments;
    // The first screenshot, when it is text.
    std::optional<std::string> screenshot;
    // A theme made from others' work says so, even with an empty line.
    std::optional<std::string> contentFrom;
    std::vector<ContentSource> contentSources;
    // An installed theme's folder under the themes folder.
    std::string folder;

    static Theme from(platform::Json const& record);
    // The like as the cell shows it and the service takes it back.
    void setLiked(bool isLiked);
};

struct Comment {
    std::string id;
    // The id of the user who wrote it.
    std::string user;
    std::string username;
    std::string userIcon;
    std::string posted;
    std::string post;

    static Comment from(platform::Json const& record);
};

// A category of Home's list, and an advert of its banner.
struct Category {
    std::string id;
    std::string name;

    static Category from(platform::Json const& record);
};

// A picture the builder offers: a preset or one of the user's uploads.
struct BuilderPicture {
    std::string id;
    std::string thumb;
    std::string image;
    std::string scale;

    static BuilderPicture from(platform::Json const& record);
};

// The service's answer to a new avatar: whether it was an answer at all (a
// JSON object), whether it refused the picture and why, and the avatar's
// new address.
struct AvatarUpload {
    bool answered { false };
    bool refused { false };
    std::optional<std::string> error;
    std::optional<std::string> userIcon;

    static AvatarUpload from(std::string_view body);
};

// A theme on its way, as the Transfers list shows it.
struct Transfer {
    std::string title;
    std::string thumb;

    static Transfer from(platform::Json const& record);
};

namespace records {

// The records under `itemsKey` of a service's `result`, with its page and
// `more`; an item that is no record is left out.
template<typename Record>
Page<Record> page(platform::Json const& result, std::string_view itemsKey)
{
    auto page = paging::recordPage(result, itemsKey);
    Page<Record> read { page.number, {}, page.more };
    read.items.reserve(page.items.size());
    for (auto const& item : page.items)
        read.items.push_back(Record::from(item));
    return read;
}

// The records of an array, an item that is no record left out (`Items::Records`)
// or read as an empty one (`Items::Every`), for lists whose every entry
// takes a row. Anything but an array reads as none, and no more entries than
// a list answer holds (paging::kMostItemsInAnAnswer) are read.
enum class Items { Records, Every };
template<typename Record>
std::vector<Record> read(platform::Json const* array, Items items)
{
    std::vector<Record> read;
    if (!array || !array->is_array())
        return read;
    std::size_t const count = paging::itemsRead(*array);
    read.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        auto const& item = (*array)[index];
        if (items == Items::Every || item.is_object())
            read.push_back(Record::from(item));
    }
    return read;
}
template<typename Record>
std::vector<Record> list(platform::Json const* array) { return read<Record>(array, Items::Records); }
template<typename Record>
std::vector<Record> every(platform::Json const* array) { return read<Record>(array, Items::Every); }

// The object under `key` of an answer; null when it is missing or no object.
platform::Json const* object(platform::Json const& answer, std::string_view key);
// The array under `key` of an answer; null when it is missing or no array.
platform::Json const* array(platform::Json const& answer, std::string_view key);

// A count as the service writes it, after the user's own change of `by`:
// a missing count is 0, none goes below 0, and text that is no count is
// left as it was.
std::string countChangedBy(std::string const& count, long by);

}
