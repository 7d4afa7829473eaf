#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

namespace platform {

// Numbers from outside (a service answer, a page, a file) turned into the
// integers and times the app computes with. Every such conversion goes
// through here: a value that is no number, is not finite or does not fit
// counts as absent, never as a wrapped or undefined one.

// `value` without its fraction, as a T; absent when it does not fit.
template <std::integral T>
std::optional<T> checkedInteger(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double const whole = std::trunc(value);
    // The bounds as doubles: the upper one is a power of two, so the test
    // is exact even where T's largest value is not a double.
    constexpr double lowest = double(std::numeric_limits<T>::min());
    constexpr double beyond = double(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (whole < lowest || whole >= beyond)
        return std::nullopt;
    return static_cast<T>(whole);
}

// The number a text starts with, as strtod reads it ("12", "1.5e3", " 7x"),
// in the C locale; absent when it starts with none or it is not finite.
std::optional<double> numberFromText(std::string_view text);

// Both of the above: a count, page or size written as text.
template <std::integral T>
std::optional<T> integerFromText(std::string_view text)
{
    auto const number = numberFromText(text);
    return number ? checkedInteger<T>(*number) : std::nullopt;
}

// Unix seconds from outside as a time; absent when out of range.
inline std::optional<std::time_t> unixTime(double seconds)
{
    return checkedInteger<std::time_t>(seconds);
}

}
