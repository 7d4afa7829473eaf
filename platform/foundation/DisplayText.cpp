#include "DisplayText.h"

#include "OutsideNumber.h"
#include "UTF8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

#include <unicode/uchar.h>

namespace platform {

namespace {

struct NamedEntity {
    std::string_view name;
    std::string_view text;
};

constexpr std::array kNamedEntities {
    NamedEntity { "amp", "&" },
    NamedEntity { "lt", "<" },
    NamedEntity { "gt", ">" },
    NamedEntity { "quot", "\"" },
    NamedEntity { "apos", "'" },
    NamedEntity { "nbsp", "\xC2\xA0" },
};

constexpr std::size_t kLongestReference = 10;

// The start of `text` that is at most `units` UTF-16 units long, cut
// between characters.
std::string_view leadingUnits(std::string_view text, std::size_t units)
{
    std::size_t at = 0;
    std::size_t counted = 0;
    while (at < text.size()) {
        std::size_t const length = std::min(utf8SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        std::size_t const weight = length == 4 ? 2 : 1;
        if (counted + weight > units)
            break;
        counted += weight;
        at += length;
    }
    return text.substr(0, at);
}

void appendUTF8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::optional<std::uint32_t> numericReference(std::string_view body)
{
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty())
        return std::nullopt;
    std::uint32_t code = 0;
    for (char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return std::nullopt;
        code = code * (hex ? 16 : 10) + std::uint32_t(value);
        if (code > 0x10FFFF)
            return std::nullopt;
    }
    // Nothing, a surrogate half or a control that would cut a label short.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// The code point of the sequence at `text`'s start, or none when broken.
std::optional<std::uint32_t> leadingCodePoint(std::string_view text, std::size_t length)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    if (length == 1)
        return lead < 0x80 ? std::optional<std::uint32_t>(lead) : std::nullopt;
    std::uint32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t at = 1; at < length; ++at)
        code = (code << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
    return code;
}

// Drawn on or between the characters around it rather than on its own.
bool isMark(std::uint32_t code)
{
    auto const mask = U_GET_GC_MASK(static_cast<UChar32>(code));
    return (mask & (U_GC_M_MASK | U_GC_CF_MASK)) != 0;
}

}

namespace {

// How one character of a text fares under the bound.
enum class Kept { Yes,
    SurplusMark };

// Walks `text` as the bound does, telling `step` of each character's bytes
// and whether it is kept, until the units or the bytes looked at run out.
// Answers where it stopped.
template <typename Step>
std::size_t walkBounded(std::string_view text, std::size_t units, Step&& step)
{
    std::size_t const looked = kMostBytesLookedAt(units);
    std::size_t at = 0;
    std::size_t counted = 0;
    std::size_t marks = 0;
    while (at < text.size()) {
        std::size_t const length = std::min(utf8SequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        // No character is cut in two where looking stops.
        if (at + length > looked)
            break;
        std::size_t const weight = length == 4 ? 2 : 1;
        auto const code = leadingCodePoint(text.substr(at), length);
        bool const mark = code && isMark(*code);
        marks = mark ? marks + 1 : 0;
        if (mark && marks > kMostMarksPerCharacter) {
            step(text.substr(at, length), Kept::SurplusMark);
            at += length;
            continue;
        }
        if (counted + weight > units)
            break;
        counted += weight;
        step(text.substr(at, length), Kept::Yes);
        at += length;
    }
    return at;
}

// shownText, also telling whether anything but surplus marks was left off.
std::string boundedText(std::string_view text, std::size_t units, bool* cut)
{
    std::string out;
    std::size_t const at = walkBounded(text, units, [&](std::string_view character, Kept kept) {
        if (kept == Kept::Yes)
            out.append(character);
    });
    if (cut)
        *cut = at < text.size();
    return out;
}

}

std::string shownText(std::string_view text, std::size_t units)
{
    return boundedText(text, units, nullptr);
}

std::string_view shownText(std::string_view text, std::string& storage, std::size_t units)
{
    bool surplus = false;
    std::size_t const at = walkBounded(text, units, [&](std::string_view, Kept kept) { surplus = surplus || kept == Kept::SurplusMark; });
    if (!surplus)
        return text.substr(0, at);
    storage = boundedText(text, units, nullptr);
    return storage;
}

std::string shownTextWithEllipsis(std::string_view text, std::size_t units)
{
    if (units == 0)
        return {};
    bool cut = false;
    std::string shown = boundedText(text, units, &cut);
    if (!cut)
        return shown;
    return boundedText(shown, units - 1, nullptr) + "\xE2\x80\xA6";
}

std::string decodingHTMLEntities(std::string_view text)
{
    // No reference is longer than what it stands for is short, so the
    // decoded line needs at most this much of the text.
    text = leadingUnits(text, (kLongestReference + 2) * kLongestLine);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '&') {
            out += text[at++];
            continue;
        }
        // Looked for only as far as the longest reference reaches, so a text
        // of ampersands takes one pass, not one pass per ampersand.
        auto end = text.substr(0, std::min(text.size(), at + 2 + kLongestReference)).find(';', at + 1);
        if (end == std::string_view::npos) {
            out += text[at++];
            continue;
        }
        std::string_view body = text.substr(at + 1, end - at - 1);
        bool replaced = false;
        if (auto code = numericReference(body)) {
            appendUTF8(out, *code);
            replaced = true;
        } else {
            for (auto const& entity : kNamedEntities) {
                if (entity.name == body) {
                    out += entity.text;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            out += text[at++];
            continue;
        }
        at = end + 1;
    }
    out.resize(leadingUnits(out, kLongestLine).size());
    return out;
}

std::string longDateText(double unixSeconds)
{
    static constexpr std::array<char const*, 12> kMonths { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };
    auto const seconds = unixTime(unixSeconds);
    std::tm local {};
    if (!seconds || !localtime_r(&*seconds, &local))
        return {};
    return std::string(kMonths[std::size_t(local.tm_mon) % 12]) + " " + std::to_string(local.tm_mday) + ", " + std::to_string(local.tm_year + 1900);
}

}
