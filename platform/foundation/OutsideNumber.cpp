#include "OutsideNumber.h"

#include <charconv>
#include <string>

namespace platform {

std::optional<double> numberFromText(std::string_view text)
{
    // strtod's leading blanks and plus sign, which from_chars does not take.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end == text.data())
        return std::nullopt;
    // Too large a number reads as out of range: absent, like infinity.
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}
