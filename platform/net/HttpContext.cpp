/*
 * Keeps a request's routing texts in a map with a transparent comparator, so string_view keys are
 * looked up without building a std::string; missing keys yield nullopt.
 */
#include "HttpContext.h"

namespace platform {

void HttpContext::setText(std::string const& key, std::string value)
{
    m_texts[key] = std::move(value);
}

std::optional<std::string> HttpContext::text(std::string_view key) const
{
    auto const found = m_texts.find(key);
    if (found == m_texts.end())
        return std::nullopt;
    return found->second;
}

void HttpContext::remove(std::string_view key)
{
    if (auto const found = m_texts.find(key); found != m_texts.end())
        m_texts.erase(found);
}

}
