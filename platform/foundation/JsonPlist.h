#pragma once

#include "Json.h"
#include "PropertyList.h"

#include <optional>

namespace platform {

// A JSON value as a property-list value of the same type; absent for null,
// which the format has no room for, and below a nesting the property-list
// reader would refuse. Nulls inside arrays and dictionaries are left out.
std::optional<PlistValue> plistFromJson(Json const& value);

// A property-list value as JSON: dates as Unix seconds and data as Base64,
// since JSON has neither.
Json jsonFromPlist(PlistValue const& value);

}
