/*
 * Holds form parts in the order added and writes them out in one of two forms: a URL-encoded query
 * of the text fields, or a multipart body once any file part is present. encode picks the form
 * with isMultipart. For multipart it draws random boundaries until one occurs only as the
 * delimiters, and it reads path-backed file parts from disk again on each attempt.
 */
#include "FormBody.h"

#include "platform/foundation/Files.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace platform {

namespace {

// A name or file name inside a quoted header parameter: quotes and line breaks
// would end it early, so they travel percent-encoded as browsers send them.
std::string quotedParameter(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"':
            out += "%22";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Bodies are encoded on the client's thread, so the boundary draws from a
// generator of that thread rather than the shared random source.
std::string newBoundary()
{
    // Seeded once per thread. Each of three draws prints eight hex digits, nine bytes with the
    // terminator, so 24 random hex digits follow the fixed prefix.
    thread_local std::mt19937 engine { std::random_device {}() };
    char hex[9];
    std::string boundary = "----QuorvalentFormBoundary";
    for (int i = 0; i < 3; ++i) {
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(engine()));
        boundary += hex;
    }
    return boundary;
}

}

void FormBody::addField(std::string name, std::string value)
{
    m_parts.push_back(Part { std::move(name), std::move(value), false, {}, {}, {} });
}

void FormBody::setField(std::string name, std::string value)
{
    // Only text fields are removed; a file part with the same name stays.
    std::erase_if(m_parts, [&](Part const& part) { return !part.isFile && part.name == name; });
    addField(std::move(name), std::move(value));
}

void FormBody::addFile(std::string name, std::string fileName, std::string contentType, std::string bytes)
{
    m_parts.push_back(Part { std::move(name), std::move(bytes), true, std::move(fileName), std::move(contentType), {} });
}

void FormBody::addFileFromPath(std::string name, std::filesystem::path path, std::string fileName, std::string contentType)
{
    m_parts.push_back(Part { std::move(name), {}, true, std::move(fileName), std::move(contentType), std::move(path) });
}

std::optional<std::string> FormBody::field(std::string_view name) const
{
    for (auto const& part : m_parts) {
        if (!part.isFile && part.name == name)
            return part.value;
    }
    return std::nullopt;
}

bool FormBody::isMultipart() const
{
    // A single file part switches the whole body, text fields included, to multipart.
    return std::any_of(m_parts.begin(), m_parts.end(), [](Part const& part) { return part.isFile; });
}

std::string FormBody::percentEncoded(std::string_view text)
{
    static char const digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool const unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble is written first, then the low one: a space (0x20) becomes %20 and
            // byte 0xE9 becomes %E9.
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        }
    }
    return out;
}

std::string FormBody::urlEncoded() const
{
    std::string out;
    for (auto const& part : m_parts) {
        // File parts are skipped; encode only uses this form when there are none.
        if (part.isFile)
            continue;
        if (!out.empty())
            out += '&';
        out += percentEncoded(part.name);
        out += '=';
        out += percentEncoded(part.value);
    }
    return out;
}

std::optional<std::string> FormBody::multipart(std::string_view boundary) const
{
    std::string out;
    // Text parts carry no Content-Type header. Every part ends with CRLF before the next
    // delimiter.
    for (auto const& part : m_parts) {
        out += "--";
        out += boundary;
        out += "\r\nContent-Disposition: form-data; name=\"";
        out += quotedParameter(part.name);
        out += '"';
        if (!part.isFile) {
            out += "\r\n\r\n";
            out += part.value;
            out += "\r\n";
            continue;
        }
        out += "; filename=\"";
        out += quotedParameter(part.fileName);
        out += "\"\r\nContent-Type: ";
        out += part.contentType.empty() ? std::string("application/octet-stream") : part.contentType;
        out += "\r\n\r\n";
        // A non-empty path is used in place of value, and a failed read makes the whole body
        // absent.
        if (!part.path.empty()) {
            auto bytes = files::readFile(part.path);
            if (!bytes)
                return std::nullopt;
            out += *bytes;
        } else {
            out += part.value;
        }
        out += "\r\n";
    }
    out += "--";
    out += boundary;
    out += "--\r\n";
    return out;
}

std::optional<FormBody::Encoded> FormBody::encode() const
{
    // An empty body is not multipart and encodes to an empty string.
    if (!isMultipart())
        return Encoded { "application/x-www-form-urlencoded; charset=utf-8", urlEncoded() };

    // A boundary that also occurs inside a value would cut that value short.
    for (;;) {
        std::string boundary = newBoundary();
        auto body = multipart(boundary);
        if (!body)
            return std::nullopt;
        std::size_t count = 0;
        // The search resumes one byte past each hit, so overlapping matches are counted too.
        for (std::size_t at = body->find(boundary); at != std::string::npos; at = body->find(boundary, at + 1))
            ++count;
        // Each part opens with one delimiter and the closing line adds one more, so two parts give
        // exactly three occurrences. Any extra means a value contains the boundary, and a new
        // boundary is drawn.
        if (count != m_parts.size() + 1)
            continue;
        return Encoded { "multipart/form-data; charset=utf-8; boundary=" + boundary, std::move(*body) };
    }
}

}
