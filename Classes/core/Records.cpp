/*
 * Turns the service's JSON objects into records. Each field is read as text with a fallback, so a
 * missing or mistyped member gives an empty value and never throws. Counts are clamped and yes/no
 * flags read only "1". The answers functions check the shape first: they give nullopt when the
 * expected object or list is missing, so the sender hears a failure. Inner lists go through
 * records::every and stay within paging::kMostItemsInAnAnswer.
 */
#include "RecordReading.h"

#include "platform/foundation/OutsideNumber.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

using platform::Json;
using platform::jsonMember;
using platform::jsonText;
using platform::jsonTextOr;

namespace {

// A count as the like button shows it: out-of-range values saturate, and
// text that is no number counts none.
long likeCount(std::string_view text)
{
    auto const number = platform::numberFromText(text);
    if (!number)
        return 0;
    // For example, "-5" gives 0, "1e30" gives Theme::kMostLikes, and "abc" gives 0.
    return platform::checkedInteger<long>(std::clamp(*number, 0.0, double(Theme::kMostLikes))).value_or(0);
}

bool isYes(Json const& record, std::string_view key)
{
    // Only the text "1" means yes; any other value, or a missing key, means no.
    return jsonText(record, key) == "1";
}

}

template <>
User records::from<User>(Json const& record)
{
    User user;
    user.id = jsonTextOr(record, "id");
    user.username = jsonTextOr(record, "username");
    user.icon = jsonTextOr(record, "icon");
    user.fullName = jsonTextOr(record, "fullname");
    user.location = jsonTextOr(record, "location");
    user.bio = jsonTextOr(record, "bio");
    user.website = jsonTextOr(record, "website");
    user.followers = jsonTextOr(record, "followers");
    user.following = jsonTextOr(record, "following");
    user.themeCount = jsonTextOr(record, "created");
    user.commentCount = jsonTextOr(record, "comments");
    user.followed = isYes(record, "ifollow");
    user.privateAccount = isYes(record, "privateAccount");
    return user;
}

template <>
ContentSource records::from<ContentSource>(Json const& record)
{
    return { jsonTextOr(record, "name"), jsonTextOr(record, "creator"), jsonTextOr(record, "url") };
}

template <>
Theme records::from<Theme>(Json const& record)
{
    Theme theme;
    theme.id = jsonTextOr(record, "id");
    theme.name = jsonTextOr(record, "name");
    theme.thumb = jsonTextOr(record, "thumb");
    theme.description = jsonTextOr(record, "description");
    theme.device = jsonTextOr(record, "device");
    // strtod reads the leading number, so "12abc" gives 12 and text with no number gives 0.
    theme.created = std::strtod(jsonTextOr(record, "created").c_str(), nullptr);
    if (auto const* creator = jsonMember(record, "creator"))
        theme.creator = from<User>(*creator);
    theme.likes = likeCount(jsonTextOr(record, "likes"));
    theme.liked = isYes(record, "ilike");
    theme.views = jsonTextOr(record, "views");
    theme.downloads = jsonTextOr(record, "downloads");
    theme.comments = jsonTextOr(record, "comments");
    // Only the first screenshot is kept; an empty array or a member that is not an array leaves
    // the field as it was.
    if (auto const* screenshots = jsonMember(record, "screenshots"); screenshots && screenshots->is_array() && !screenshots->empty())
        theme.screenshot = jsonText((*screenshots)[0]);
    // Set only when the key exists, so a missing key leaves the field at its default.
    if (jsonMember(record, "contentfrom"))
        theme.contentFrom = jsonTextOr(record, "contentfrom");
    // Every entry makes a row of the sources' list, even one that names
    // nothing; the list is bounded like any list answer.
    theme.contentSources = records::every<ContentSource>(jsonMember(record, "contentsources"));
    theme.folder = jsonTextOr(record, "folder");
    return theme;
}

void Theme::setLiked(bool isLiked)
{
    // Setting the state it already has changes nothing, so a repeated tap does not count twice.
    if (isLiked == liked)
        return;
    liked = isLiked;
    // Saturates: a count held at either end of its range stays there.
    long const held = std::clamp(likes, 0L, kMostLikes);
    // For example, 5 liked gives 6 and 5 unliked gives 4; a stored -3 is first clamped to 0, so
    // unliking it gives 0.
    likes = isLiked ? std::min(held + 1, kMostLikes) : std::max(held - 1, 0L);
}

template <>
Comment records::from<Comment>(Json const& record)
{
    return { jsonTextOr(record, "id"), jsonTextOr(record, "user"), jsonTextOr(record, "username"), jsonTextOr(record, "user_icon"),
        jsonTextOr(record, "posted"), jsonTextOr(record, "post") };
}

template <>
Category records::from<Category>(Json const& record)
{
    return { jsonTextOr(record, "id"), jsonTextOr(record, "name") };
}

template <>
BuilderPicture records::from<BuilderPicture>(Json const& record)
{
    return { jsonTextOr(record, "id"), jsonTextOr(record, "thumb"), jsonTextOr(record, "image"), jsonTextOr(record, "scale") };
}

AvatarUpload AvatarUpload::from(std::string_view body)
{
    AvatarUpload upload;
    auto const answer = platform::parseJsonObject(body);
    if (!answer)
        return upload;
    // Answered only for a JSON object; refused whenever an `error` key is present, even one whose
    // value does not read as text.
    upload.answered = true;
    upload.refused = answer->contains("error");
    upload.error = jsonText(*answer, "error");
    upload.userIcon = jsonText(*answer, "usericon");
    return upload;
}

template <>
Transfer records::from<Transfer>(Json const& record)
{
    return { jsonTextOr(record, "title"), jsonTextOr(record, "thumb") };
}

namespace records {

Json const* object(Json const& answer, std::string_view key)
{
    auto const* member = jsonMember(answer, key);
    return member && member->is_object() ? member : nullptr;
}

Json const* array(Json const& answer, std::string_view key)
{
    auto const* member = jsonMember(answer, key);
    return member && member->is_array() ? member : nullptr;
}

std::string countChangedBy(std::string const& count, long by)
{
    // An empty count starts from 0: a change of 1 gives "1" and a change of -1 gives "0".
    if (count.empty())
        return std::to_string(std::max(0L, by));
    auto const read = platform::integerFromText<long>(count);
    // Text that is not plain digits, such as "007" or "+5", or a sum that would overflow, is
    // returned unchanged; otherwise "12" by 3 gives "15" and "12" by -20 gives "0".
    if (!read || *read < 0 || std::to_string(*read) != count || (by > 0 && *read > std::numeric_limits<long>::max() - by))
        return count;
    return std::to_string(std::max(0L, *read + by));
}

}

namespace answers {

std::optional<Page<Theme>> themePage(Json const& answer)
{
    auto const* result = records::object(answer, "result");
    if (!result)
        return std::nullopt;
    return records::page<Theme>(*result, "themes");
}

std::optional<FeaturedThemes> featuredThemes(Json const& answer)
{
    auto page = themePage(answer);
    if (!page)
        return std::nullopt;
    // Adverts stay nullopt when the answer has no `adverts` array, which is different from an
    // empty list of adverts.
    FeaturedThemes featured { std::move(*page), std::nullopt };
    // Every entry takes its place on the banner, even one that is no record.
    if (auto const* adverts = records::array(answer, "adverts"))
        featured.adverts = records::every<Theme>(adverts);
    return featured;
}

namespace {

Page<Theme> sectionOf(Json const& answer, char const* name)
{
    auto const* section = records::object(answer, name);
    // A missing section gives page number 0, which PagedList::receive treats as a first page and
    // so replaces what it held.
    return section ? records::page<Theme>(*section, "themes") : Page<Theme> {};
}

}

ThemeLists themeLists(Json const& answer)
{
    return ThemeLists { sectionOf(answer, "created"), sectionOf(answer, "liked") };
}

std::optional<std::vector<Category>> categories(Json const& answer)
{
    auto const* result = records::array(answer, "result");
    if (!result)
        return std::nullopt;
    // An entry that is not an object still becomes a category with empty fields; the list stops at
    // kMostItemsInAnAnswer.
    return records::every<Category>(result);
}

// A record that is no record would draw an empty page with live buttons.
std::optional<Theme> themeInfo(Json const& answer)
{
    auto const* theme = records::object(answer, "theme");
    if (!theme)
        return std::nullopt;
    return records::from<Theme>(*theme);
}

// An answer without a list is no list: it must not read as "No comments
// yet".
std::optional<Page<Comment>> comments(Json const& answer)
{
    auto const* result = jsonMember(answer, "result");
    // An empty `list` array still counts as a list and gives an empty page.
    if (!result || !records::array(*result, "list"))
        return std::nullopt;
    return records::page<Comment>(*result, "list");
}

}
