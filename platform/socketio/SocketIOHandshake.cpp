/*
 * Reads the raw HTTP answer to the handshake request and the session line in its body.
 * readSocketIOHttpAnswer splits head from body at the first blank line, reads the status through
 * readSocketIOHttpHead, and unchunks the body when the head asks for it. readSocketIOHandshake
 * then splits that body into its four fields. Each step answers nothing rather than a partial
 * result.
 */
#include "SocketIOHandshake.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

namespace {

// At most six digits, so the later conversion to double stays exact and small; an empty field
// never reaches this test, since the caller skips it.
bool isWholeNumber(std::string const& text)
{
    return !text.empty() && text.size() <= 6 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}

std::optional<std::string> decodeChunkedBody(std::string_view body)
{
    std::string decoded;
    for (;;) {
        auto const lineEnd = body.find("\r\n");
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        std::size_t size = 0;
        std::size_t digits = 0;
        // Hex digits are read until the first other character, so a chunk-size line such as
        // "1a;x=y" gives size 26.
        for (char c : body.substr(0, lineEnd)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                break;
            if (++digits > 8)
                return std::nullopt;
            size = size * 16 + static_cast<std::size_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
        }
        if (digits == 0)
            return std::nullopt;
        body.remove_prefix(lineEnd + 2);
        // A zero-size chunk ends the body, and any trailer after it is not read. Example:
        // "5\r\nhello\r\n0\r\n\r\n" gives "hello".
        if (size == 0)
            return decoded;
        if (body.size() < size + 2)
            return std::nullopt;
        decoded.append(body.substr(0, size));
        body.remove_prefix(size + 2);
    }
}

std::optional<SocketIOHttpAnswer> readSocketIOHttpHead(std::string_view head)
{
    if (head.substr(0, 7) != "HTTP/1.")
        return std::nullopt;
    auto const space = head.find(' ');
    // Example: "HTTP/1.1 200 OK" has its first space at 8, and the three characters from 9 give
    // the status 200.
    if (space == std::string_view::npos || head.size() < space + 4)
        return std::nullopt;
    SocketIOHttpAnswer answer;
    for (char c : head.substr(space + 1, 3)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        answer.status = answer.status * 10 + (c - '0');
    }
    // The whole head, status line included, is kept in lower case, so header names are found in
    // any case by plain substring search; the status line comes first, so every header line
    // follows a CRLF.
    answer.headers = asciiLowercased(std::string(head));
    return answer;
}

std::optional<SocketIOHttpAnswer> readSocketIOHttpAnswer(std::string const& bytes)
{
    auto const headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return std::nullopt;
    auto answer = readSocketIOHttpHead(std::string_view(bytes).substr(0, headEnd));
    if (!answer)
        return std::nullopt;
    std::string_view body = std::string_view(bytes).substr(headEnd + 4);
    if (answer->headers.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
        auto decoded = decodeChunkedBody(body);
        if (!decoded)
            return std::nullopt;
        answer->body = std::move(*decoded);
        return answer;
    }
    answer->body = std::string(body);
    return answer;
}

std::optional<SocketIOHandshake> readSocketIOHandshake(std::string const& body)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        auto const colon = body.find(':', start);
        // Every colon starts a new field, so "a:b:c:d" gives four fields and any extra colon makes
        // the count wrong.
        fields.push_back(body.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (fields.size() != 4)
        return std::nullopt;
    auto const& sid = fields[0];
    if (sid.empty() || sid.size() > 128
        || !std::all_of(sid.begin(), sid.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
           }))
        return std::nullopt;
    SocketIOHandshake handshake;
    handshake.sessionID = sid;
    // An empty heartbeat or close field leaves its time-out at zero.
    if (!fields[1].empty()) {
        if (!isWholeNumber(fields[1]))
            return std::nullopt;
        handshake.heartbeatTimeout = std::stod(fields[1]);
    }
    if (!fields[2].empty()) {
        if (!isWholeNumber(fields[2]))
            return std::nullopt;
        handshake.closeTimeout = std::stod(fields[2]);
    }
    // The commas around the list let "websocket" match only as a whole entry:
    // "abc:60:60:websocket,xhr-polling" passes, while "flashwebsocket" alone does not.
    std::string transports = "," + fields[3] + ",";
    if (transports.find(",websocket,") == std::string::npos)
        return std::nullopt;
    return handshake;
}

}
