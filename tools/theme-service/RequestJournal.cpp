/*
 * Keeps a bounded log of requests for tests. record turns a form into JSON outside the lock, then
 * appends it under m_lock and drops the oldest entry past kMaximumEntries. toJson copies the log
 * out under the same lock, so writes from server threads and reads by the test endpoint never
 * interleave.
 */
#include "RequestJournal.h"

namespace theme_service {

void RequestJournal::record(std::string method, std::string path, PostedForm const& form, std::string formKind)
{
    platform::Json fields = platform::Json::array();
    for (auto const& field : form.fields()) {
        if (field.isFile) {
            // File parts are logged by name, file name, type and byte count only; their bytes are
            // not kept.
            fields.push_back({ { "name", field.name },
                { "file", field.fileName },
                { "type", field.contentType },
                { "size", std::to_string(field.value.size()) } });
        } else {
            fields.push_back({ { "name", field.name }, { "value", field.value } });
        }
    }
    std::lock_guard guard(m_lock);
    m_entries.push_back({ std::move(method), std::move(path), std::move(fields), std::move(formKind) });
    // Each call adds one entry, so popping one keeps the log at kMaximumEntries.
    if (m_entries.size() > kMaximumEntries)
        m_entries.pop_front();
}

void RequestJournal::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

platform::Json RequestJournal::toJson() const
{
    std::lock_guard guard(m_lock);
    platform::Json requests = platform::Json::array();
    for (auto const& entry : m_entries) {
        platform::Json request { { "method", entry.method }, { "path", entry.path }, { "fields", entry.fields } };
        // GET entries are recorded without a form kind, so their "form" key is left out.
        if (!entry.formKind.empty())
            request["form"] = entry.formKind;
        requests.push_back(std::move(request));
    }
    return platform::Json { { "requests", requests } };
}

}
