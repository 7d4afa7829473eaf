#pragma once

#include <string>

// What the in-app browser makes of an address a person typed or a profile
// gives: the store's browser and the profile's website row agree on it.
class WebAddress {
public:
    // The given address, with "http://" in front when it names no scheme.
    static std::string addressFor(std::string const& given);
    // Whether the browser opens the address: http and https only.
    static bool opensAddress(std::string const& address);
};
