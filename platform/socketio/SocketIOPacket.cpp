/*
 * Parses and builds Socket.IO revision 1 packet text. parseSocketIOPacket caps the size, then
 * matches the whole text against one ICU pattern whose groups give type, id, ack marker, endpoint
 * and data. It reads the data further for events and acknowledgements, and a packet failing any
 * step yields nothing. The encoders build event, acknowledgement, heartbeat and disconnect packets
 * for the empty endpoint.
 */
#include "SocketIOPacket.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

// A compiled pattern may make matchers on any thread; only its creation
// needs guarding. The patterns are never destroyed: a push thread still
// reading as the program ends must not meet a pattern that static
// destruction has already freed.
icu::RegexPattern const* compile(char const* source)
{
    UErrorCode status = U_ZERO_ERROR;
    // On a compile failure this returns null, and match then fails every text, so no packet of
    // that kind would parse.
    auto* pattern = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, status);
    if (U_FAILURE(status)) {
        delete pattern;
        return nullptr;
    }
    return pattern;
}

icu::RegexPattern const* packetPattern()
{
    // type : id [+] : endpoint [: data]
    static icu::RegexPattern const* const pattern = compile("^([0-8]):([0-9]{0,18})(\\+)?:([^:]*)(?::([\\s\\S]*))?$");
    return pattern;
}

icu::RegexPattern const* ackPattern()
{
    // id [+ arguments]
    static icu::RegexPattern const* const pattern = compile("^([0-9]{1,18})(?:\\+([\\s\\S]*))?$");
    return pattern;
}

// The matcher reads the UTF-8 text in place through a UText, so group
// positions are byte offsets into it and no text is copied through UTF-16.
struct Match {
    std::string_view text;
    UText* utext { nullptr };
    std::unique_ptr<icu::RegexMatcher> matcher;

    Match() = default;
    // Takes over the UText, so only one Match ever closes it.
    Match(Match&& other) noexcept
        : text(other.text)
        , utext(std::exchange(other.utext, nullptr))
        , matcher(std::move(other.matcher))
    {
    }
    ~Match()
    {
        // The matcher still points into the UText, so it is destroyed first.
        matcher.reset();
        if (utext)
            utext_close(utext);
    }

    bool matched(int group) const
    {
        UErrorCode status = U_ZERO_ERROR;
        // An unmatched group starts at -1.
        return matcher->start64(group, status) >= 0 && U_SUCCESS(status);
    }

    std::string group(int group) const
    {
        UErrorCode status = U_ZERO_ERROR;
        int64_t const start = matcher->start64(group, status);
        int64_t const end = matcher->end64(group, status);
        // Unmatched or out-of-range groups give an empty string, the same as an empty match.
        if (U_FAILURE(status) || start < 0 || end < start || static_cast<std::size_t>(end) > text.size())
            return {};
        return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
};

std::optional<Match> match(icu::RegexPattern const* pattern, std::string_view text)
{
    if (!pattern)
        return std::nullopt;
    Match result;
    result.text = text;
    UErrorCode status = U_ZERO_ERROR;
    result.utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    result.matcher.reset(pattern->matcher(status));
    if (U_FAILURE(status) || !result.matcher)
        return std::nullopt;
    result.matcher->reset(result.utext);
    // matches() needs the whole text to match, not just a prefix.
    if (!result.matcher->matches(status) || U_FAILURE(status))
        return std::nullopt;
    return result;
}

bool readEvent(SocketIOPacket& packet)
{
    auto event = parseJsonObject(packet.data);
    if (!event)
        return false;
    auto const* name = jsonMember(*event, "name");
    if (!name || !name->is_string())
        return false;
    packet.name = name->get<std::string>();
    // Without args, the default empty list stays.
    if (auto const* args = jsonMember(*event, "args")) {
        if (!args->is_array())
            return false;
        packet.args = *args;
    }
    return true;
}

bool readAck(SocketIOPacket& packet)
{
    // Example: data 12+["ok"] gives ackId "12" and args ["ok"]; plain 12 gives only the id, with
    // ackHasData left false.
    auto found = match(ackPattern(), packet.data);
    if (!found)
        return false;
    packet.ackId = found->group(1);
    if (!found->matched(2))
        return true;
    auto args = parseJson(found->group(2));
    if (!args || !args->is_array())
        return false;
    packet.ackHasData = true;
    packet.args = *args;
    return true;
}

}

std::optional<SocketIOPacket> parseSocketIOPacket(std::string_view text)
{
    // The size test comes before the regex, so oversized text is never matched.
    if (text.size() > kMaximumSocketIOPacketBytes)
        return std::nullopt;
    auto found = match(packetPattern(), text);
    if (!found)
        return std::nullopt;
    SocketIOPacket packet;
    auto const type = found->group(1);
    if (type.size() != 1)
        return std::nullopt;
    // The pattern allows only the digits 0 to 8, each naming one enumerator from Disconnect to
    // Noop.
    packet.type = static_cast<SocketIOPacket::Type>(type[0] - '0');
    packet.id = found->group(2);
    packet.wantsDataAck = found->matched(3);
    packet.endpoint = found->group(4);
    packet.data = found->group(5);
    packet.raw = std::string(text);
    // A "+" asks for data in the answer, which needs an id to answer to.
    if (packet.wantsDataAck && packet.id.empty())
        return std::nullopt;

    if (packet.type == SocketIOPacket::Type::Event && !readEvent(packet))
        return std::nullopt;
    if (packet.type == SocketIOPacket::Type::Ack && !readAck(packet))
        return std::nullopt;
    return packet;
}

std::string encodeSocketIOEvent(std::string_view name, Json const& data)
{
    Json event = Json::object();
    event["name"] = std::string(name);
    // The single data value becomes a one-element argument list.
    event["args"] = Json::array({ data });
    return "5:::" + writeJson(event);
}

std::string encodeSocketIOAck(std::string_view packetID, Json const& arguments)
{
    // Example: id "12" with arguments 7 gives "6:::12+[7]"; an array is sent as it is.
    Json list = arguments.is_array() ? arguments : Json::array({ arguments });
    return "6:::" + std::string(packetID) + "+" + writeJson(list);
}

std::string encodeSocketIOHeartbeat() { return "2::"; }

std::string encodeSocketIODisconnect() { return "0::"; }

}
