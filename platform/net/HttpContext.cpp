#include "HttpContext.h"

namespace platform {

void HttpContext::setText(std::string const& key, std::string value)
{
    m_values[key] = std::move(value);
}

std::optional<std::string> HttpContext::text(std::string_view key) const
{
    auto const* found = value(key);
    if (!found)
        return std::nullopt;
    return jsonText(*found);
}

void HttpContext::setValue(std::string const& key, Json value)
{
    m_values[key] = std::move(value);
}

Json const* HttpContext::value(std::string_view key) const
{
    return jsonMember(m_values, key);
}

void HttpContext::remove(std::string_view key)
{
    m_values.erase(std::string(key));
}

}
