// The service's answers as records: every record reader over any JSON, so
// that every field of every record meets every type (text, number, array,
// object, null, a huge count, a megabyte of marks). No reader may throw,
// a count stays in the range its screen shows, a list keeps no more items
// than a list answer holds, and every text cuts to a bounded line.
#include "fuzz/FuzzHandset.h"

#include "Classes/core/RecordReading.h"
#include "Classes/core/Records.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UTF8.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

using fuzzing::require;
using platform::Json;

namespace {

// What a screen makes of an outside text before laying it out.
void checkShown(std::string const& text)
{
    auto const line = platform::decodingHTMLEntities(text);
    require(platform::utf16Length(line) <= platform::kLongestLine, "a decoded line is longer than a line may be");
    auto const shown = platform::shownText(text);
    require(platform::utf16Length(shown) <= platform::kLongestText, "a shown text is longer than a text may be");
    require(shown.size() <= text.size(), "a shown text grew");
    // What every measurement and drawing passes: the same text, a view of
    // the one given where nothing but its end is cut.
    std::string storage;
    auto const measured = platform::shownText(text, storage);
    require(measured == shown, "the bound without a copy differs from the one with");
    require(!storage.empty() || measured.data() == text.data(), "a text cut only at its end was copied");
    auto const cut = platform::shownTextWithEllipsis(text, 100);
    require(platform::utf16Length(cut) <= 100, "a text cut with an ellipsis is longer than asked");
}

void checkTexts(std::initializer_list<std::string const*> texts)
{
    for (auto const* text : texts)
        checkShown(*text);
}

void checkUser(User const& user)
{
    checkTexts({ &user.id, &user.username, &user.icon, &user.fullName, &user.location, &user.bio, &user.website, &user.followers,
        &user.following, &user.themeCount, &user.commentCount });
}

void checkTheme(Theme theme)
{
    checkTexts({ &theme.id, &theme.name, &theme.thumb, &theme.description, &theme.device, &theme.views, &theme.downloads, &theme.comments,
        &theme.folder });
    checkUser(theme.creator);
    require(theme.likes >= 0 && theme.likes <= Theme::kMostLikes, "a like count is outside what a button shows");
    require(theme.contentSources.size() <= paging::kMostItemsInAnAnswer, "a theme keeps more sources than a list answer holds");
    for (auto const& source : theme.contentSources)
        checkTexts({ &source.name, &source.creator, &source.url });
    // A like and an unlike, twice over, step within the range.
    for (bool liked : { true, true, false, false, true }) {
        theme.setLiked(liked);
        require(theme.liked == liked, "a like did not take");
        require(theme.likes >= 0 && theme.likes <= Theme::kMostLikes, "a like stepped outside the range");
    }
}

template <typename Record>
void checkPage(Json const& result, std::string_view key)
{
    auto const page = records::page<Record>(result, key);
    require(page.items.size() <= paging::kMostItemsInAnAnswer, "a page keeps more items than a list answer holds");
    auto const* array = records::array(result, key);
    auto const every = records::every<Record>(array);
    auto const list = records::list<Record>(array);
    require(every.size() <= paging::kMostItemsInAnAnswer && list.size() <= every.size(), "a list keeps more items than a list answer holds");
}

void readEvery(Json const& value)
{
    checkTheme(records::from<Theme>(value));
    checkUser(records::from<User>(value));
    auto const source = records::from<ContentSource>(value);
    checkTexts({ &source.name, &source.creator, &source.url });
    auto const comment = records::from<Comment>(value);
    checkTexts({ &comment.id, &comment.user, &comment.username, &comment.userIcon, &comment.posted, &comment.post });
    auto const category = records::from<Category>(value);
    checkTexts({ &category.id, &category.name });
    auto const picture = records::from<BuilderPicture>(value);
    checkTexts({ &picture.id, &picture.thumb, &picture.image, &picture.scale });
    auto const transfer = records::from<Transfer>(value);
    checkTexts({ &transfer.title, &transfer.thumb });

    for (auto const* key : { "themes", "list" }) {
        checkPage<Theme>(value, key);
        checkPage<User>(value, key);
        checkPage<Comment>(value, key);
        checkPage<BuilderPicture>(value, key);
        checkPage<Category>(value, key);
    }
    records::object(value, "result");
    records::array(value, "result");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const body(reinterpret_cast<char const*>(data), size);
    // The avatar's answer is read from the body as it came.
    auto const upload = AvatarUpload::from(body);
    require(upload.answered || (!upload.refused && !upload.error && !upload.userIcon), "an answer that is no object was read as one");

    auto const value = platform::parseJson(body);
    if (!value)
        return 0;
    readEvery(*value);
    // The records of an answer sit under its `result`, and a theme's page
    // under `result.theme`.
    if (auto const* result = records::object(*value, "result")) {
        readEvery(*result);
        if (auto const* theme = records::object(*result, "theme"))
            readEvery(*theme);
    }
    return 0;
}
