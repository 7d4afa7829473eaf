#include "Records.h"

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
    return platform::checkedInteger<long>(std::clamp(*number, 0.0, double(Theme::kMostLikes))).value_or(0);
}

bool isYes(Json const& record, std::string_view key)
{
    return jsonText(record, key) == "1";
}

}

User User::from(Json const& record)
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

ContentSource ContentSource::from(Json const& record)
{
    return { jsonTextOr(record, "name"), jsonTextOr(record, "creator"), jsonTextOr(record, "url") };
}

Theme Theme::from(Json const& record)
{
    Theme theme;
    theme.id = jsonTextOr(record, "id");
    theme.name = jsonTextOr(record, "name");
    theme.thumb = jsonTextOr(record, "thumb");
    theme.description = jsonTextOr(record, "description");
    theme.device = jsonTextOr(record, "device");
    theme.created = std::strtod(jsonTextOr(record, "created").c_str(), nullptr);
    if (auto const* creator = jsonMember(record, "creator"))
        theme.creator = User::from(*creator);
    theme.likes = likeCount(jsonTextOr(record, "likes"));
    theme.liked = isYes(record, "ilike");
    theme.views = jsonTextOr(record, "views");
    theme.downloads = jsonTextOr(record, "downloads");
    theme.comments = jsonTextOr(record, "comments");
    if (auto const* screenshots = jsonMember(record, "screenshots"); screenshots && screenshots->is_array() && !screenshots->empty())
        theme.screenshot = jsonText((*screenshots)[0]);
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
    if (isLiked == liked)
        return;
    liked = isLiked;
    // Saturates: a count held at either end of its range stays there.
    long const held = std::clamp(likes, 0L, kMostLikes);
    likes = isLiked ? std::min(held + 1, kMostLikes) : std::max(held - 1, 0L);
}

Comment Comment::from(Json const& record)
{
    return { jsonTextOr(record, "id"), jsonTextOr(record, "user"), jsonTextOr(record, "username"), jsonTextOr(record, "user_icon"),
        jsonTextOr(record, "posted"), jsonTextOr(record, "post") };
}

Category Category::from(Json const& record)
{
    return { jsonTextOr(record, "id"), jsonTextOr(record, "name") };
}

BuilderPicture BuilderPicture::from(Json const& record)
{
    return { jsonTextOr(record, "id"), jsonTextOr(record, "thumb"), jsonTextOr(record, "image"), jsonTextOr(record, "scale") };
}

AvatarUpload AvatarUpload::from(std::string_view body)
{
    AvatarUpload upload;
    auto const answer = platform::parseJsonObject(body);
    if (!answer)
        return upload;
    upload.answered = true;
    upload.refused = answer->contains("error");
    upload.error = jsonText(*answer, "error");
    upload.userIcon = jsonText(*answer, "usericon");
    return upload;
}

Transfer Transfer::from(Json const& record)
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
    if (count.empty())
        return std::to_string(std::max(0L, by));
    auto const read = platform::integerFromText<long>(count);
    if (!read || *read < 0 || std::to_string(*read) != count || (by > 0 && *read > std::numeric_limits<long>::max() - by))
        return count;
    return std::to_string(std::max(0L, *read + by));
}

}
