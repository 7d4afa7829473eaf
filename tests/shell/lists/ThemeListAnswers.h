/*
 * Builds JSON bodies shaped like the theme list server's answers for the shell tests. themes()
 * makes records with consecutive ids and shared creator and time fields, and pageAnswer() wraps
 * such a list with its page and more values as text.
 */
#pragma once

#include "platform/foundation/Json.h"

#include <string>

namespace shell_testing {

using platform::Json;

// `count` theme records with ids from `first` on.
inline Json themes(int first, int count, std::string const& ilike = "2")
{
    Json list = Json::array();
    for (int id = first; id < first + count; ++id) {
        list.push_back({ { "id", std::to_string(id) }, { "name", "Theme " + std::to_string(id) }, { "thumb", "" },
            { "created", "1700000000" }, { "creator", { { "id", "9" }, { "username", "maker" } } }, { "ilike", ilike } });
    }
    return list;
}

inline std::string pageAnswer(std::string const& page, Json const& list, std::string const& more, Json adverts = nullptr)
{
    Json answer { { "result", { { "themes", list }, { "page", page }, { "more", more } } } };
    // The default null leaves the adverts key out entirely.
    if (!adverts.is_null())
        answer["adverts"] = adverts;
    return answer.dump();
}

}
