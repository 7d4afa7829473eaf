// Talking to the theme service as the app does, with libcurl and OpenSSL
// alone, for the floors of the benchmarks: a signed post on a new
// connection, closed after the answer.
#pragma once

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

struct Service {
    std::string apiAddress;
    std::string clientKey;
    std::string secret;
};

// Appends what libcurl hands over to the std::string at `into`.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* into);

// A new connection, closed after the answer, as the app asks for it.
CURL* freshRequest(std::string const& address, std::string* body, curl_slist* headers);

// A signed post of `fields`, as the service checks it: every field in the
// posted order, then "sig", the HMAC-SHA256 of "name=value&..." unescaped.
// The answer parsed; null when it did not come or is no JSON.
nlohmann::json post(Service const& service, std::vector<std::pair<std::string, std::string>> fields);
