#pragma once

#include "Classes/core/PagedList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The service's records as the screens read them, each read once from its
// answer by the request's entry (RecordReading.h), so a screen never sees the
// answer's JSON. A member that is missing or of another type reads as empty
// text, 0 or false, so that no answer can throw; texts keep the service's
// HTML character references and the screens decode what they show.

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
};

// One place a theme took its content from, as the theme page lists them.
struct ContentSource {
    std::string name;
    std::string creator;
    std::string url;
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
};

// A category of Home's list, and an advert of its banner.
struct Category {
    std::string id;
    std::string name;
};

// A picture the builder offers: a preset or one of the user's uploads.
struct BuilderPicture {
    std::string id;
    std::string thumb;
    std::string image;
    std::string scale;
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
};

// The My Themes tab's answer, and a profile's themes: a page of each list.
struct ThemeLists {
    Page<Theme> created;
    Page<Theme> liked;
};

// Home's featured list: its page, and the banner's adverts when the answer
// carries them (every entry takes a place on the banner, even one that is no
// record).
struct FeaturedThemes {
    Page<Theme> themes;
    std::optional<std::vector<Theme>> adverts;
};

namespace records {

// A count as the service writes it, after the user's own change of `by`:
// a missing count is 0, none goes below 0, and text that is no count is
// left as it was.
std::string countChangedBy(std::string const& count, long by);

}
