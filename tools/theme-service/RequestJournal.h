#pragma once

#include "PostedForm.h"

#include "platform/foundation/Json.h"

#include <deque>
#include <mutex>
#include <string>

namespace theme_service {

// Every request the service got, with its fields in the order they were
// posted, so that tests can assert on exactly what the app sent. It lives in
// memory only and is read through the test endpoints.
class RequestJournal {
public:
    // `formKind` is "multipart" or "urlencoded" for a post, empty otherwise.
    void record(std::string method, std::string path, PostedForm const& form, std::string formKind = {});
    void clear();
    platform::Json toJson() const;

private:
    struct Entry {
        std::string method;
        std::string path;
        platform::Json fields;
        std::string formKind;
    };

    static constexpr std::size_t kMaximumEntries = 5000;

    mutable std::mutex m_lock;
    std::deque<Entry> m_entries;
};

}
