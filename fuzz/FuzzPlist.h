/*
 * Finds a NaN anywhere in a property list value: a real, a date's seconds, or, recursively, any
 * array item or dictionary entry value, since a value holding one never compares equal to itself.
 */
#pragma once

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace fuzzing {

// A list holding a NaN never equals itself, so comparisons skip such lists.
inline bool holdsNaN(platform::PlistValue const& value)
{
    if (auto const* real = value.real())
        return std::isnan(*real);
    if (auto const* date = value.date())
        return std::isnan(date->unixSeconds);
    if (auto const* array = value.array())
        return std::any_of(array->begin(), array->end(), holdsNaN);
    // Only each entry's value is searched, never its key.
    if (auto const* dictionary = value.dictionary())
        return std::any_of(dictionary->entries().begin(), dictionary->entries().end(), [](auto const& entry) { return holdsNaN(entry.second); });
    return false;
}

}
