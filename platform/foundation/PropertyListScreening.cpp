/*
 * Screens property-list bytes before the parsing library reads them, turning away lists that would
 * loop, nest too deeply or unpack to too much. For a binary list, BinaryTable reads the trailer
 * and bounds-checks every offset, length and reference it hands out. isBinaryPropertyListReadable
 * walks the object graph from the top object with a stack of its own, measuring each object only
 * once. isXmlPropertyListReadable scans the text for tags without parsing it, counting only array
 * and dict nesting. Both answer only whether reading may go ahead, against the
 * kMaximumPropertyList limits.
 */
#include "PropertyListScreening.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Folds `width` bytes from `at`, most significant first: 0x01 0x02 with width 2 gives 258. It
// checks no bounds, so each caller keeps at + width within the bytes.
std::uint64_t readBigEndian(std::string_view bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t index = 0; index < width; ++index)
        value = value << 8 | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

// The object area of a binary list and the table that finds its objects.
class BinaryTable {
public:
    static std::optional<BinaryTable> read(std::string_view bytes)
    {
        // A binary list opens with an 8-byte header and ends with a 32-byte trailer. Trailer bytes
        // 6 and 7 give the offset and reference widths, followed by three 8-byte fields: the
        // object count, the top object and where the offset table starts.
        constexpr std::size_t headerSize = 8;
        constexpr std::size_t trailerSize = 32;
        if (bytes.size() < headerSize + trailerSize)
            return std::nullopt;
        BinaryTable table;
        table.m_bytes = bytes;
        table.m_end = bytes.size() - trailerSize;
        table.m_offsetWidth = static_cast<unsigned char>(bytes[table.m_end + 6]);
        table.m_referenceWidth = static_cast<unsigned char>(bytes[table.m_end + 7]);
        table.m_count = readBigEndian(bytes, table.m_end + 8, 8);
        table.m_top = readBigEndian(bytes, table.m_end + 16, 8);
        table.m_tableOffset = readBigEndian(bytes, table.m_end + 24, 8);
        if (table.m_offsetWidth < 1 || table.m_offsetWidth > 8 || table.m_referenceWidth < 1 || table.m_referenceWidth > 8)
            return std::nullopt;
        // The offset table must lie between the header and the trailer, with room for `m_count`
        // entries, so offset() stays in bounds for any object below the count. The top object must
        // be one of those objects.
        if (table.m_tableOffset < headerSize || table.m_tableOffset > table.m_end
            || table.m_count > (table.m_end - table.m_tableOffset) / table.m_offsetWidth || table.m_top >= table.m_count)
            return std::nullopt;
        return table;
    }

    std::uint64_t count() const { return m_count; }
    std::uint64_t top() const { return m_top; }

    // Where the object starts; absent outside the object area.
    std::optional<std::size_t> offset(std::uint64_t object) const
    {
        // `object` is below m_count here, since top and every child are checked against it, so
        // this read stays inside the table. An object must start before the table, which is the
        // bound every later read measures against.
        auto const at = readBigEndian(m_bytes, m_tableOffset + object * m_offsetWidth, m_offsetWidth);
        if (at < 8 || at >= m_tableOffset)
            return std::nullopt;
        return static_cast<std::size_t>(at);
    }

    // The length in a marker's low nibble, or in the integer object after
    // it when the nibble is 0xF; `at` moves past what was read.
    std::optional<std::uint64_t> length(std::size_t& at) const
    {
        auto const marker = byte(at++);
        if ((marker & 0x0f) != 0x0f)
            return marker & 0x0f;
        // For example, 0x5F followed by 0x11 0x01 0x00 gives a length of 256 and moves `at` four
        // bytes on. A length marker whose type nibble is not 1, or that is wider than 8 bytes, is
        // refused.
        if (at >= m_tableOffset)
            return std::nullopt;
        auto const lengthMarker = byte(at++);
        std::size_t const width = std::size_t(1) << (lengthMarker & 0x0f);
        if (lengthMarker >> 4 != 0x1 || width > 8 || width > m_tableOffset - at)
            return std::nullopt;
        auto const value = readBigEndian(m_bytes, at, width);
        at += width;
        return value;
    }

    // The objects an array, set or dictionary refers to (a dictionary's keys
    // and values alike); empty for other objects, absent when out of bounds.
    std::optional<std::vector<std::uint64_t>> children(std::size_t at) const
    {
        auto const type = byte(at) >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return std::vector<std::uint64_t> {};
        auto items = length(at);
        if (!items)
            return std::nullopt;
        // A dictionary lists all its key references and then all its value references, so it holds
        // twice its count. The first check bounds the count by the bytes left, so doubling it
        // cannot wrap.
        std::uint64_t const references = type == 0xD ? *items * 2 : *items;
        if (*items > (m_tableOffset - at) / m_referenceWidth || references > (m_tableOffset - at) / m_referenceWidth)
            return std::nullopt;
        std::vector<std::uint64_t> result;
        result.reserve(references);
        for (std::uint64_t index = 0; index < references; ++index) {
            auto const child = readBigEndian(m_bytes, at + index * m_referenceWidth, m_referenceWidth);
            if (child >= m_count)
                return std::nullopt;
            result.push_back(child);
        }
        return result;
    }

    // The bytes an object unpacks to on its own: a text's or data's length,
    // a few for any other value.
    std::uint64_t ownBytes(std::size_t at) const
    {
        auto const type = byte(at) >> 4;
        if (type != 0x4 && type != 0x5 && type != 0x6 && type != 0x7)
            return 16;
        auto const units = length(at);
        if (!units)
            return 16;
        // For example, a UTF-16 text of 10 units counts 16 + 20 = 36, while a number or a boolean
        // counts 16.
        return 16 + (type == 0x6 ? *units * 2 : *units);
    }

    // A UTF-16 text inside the object area and free of U+0000, and a date
    // the library's 32-bit seconds hold; any other object passes.
    bool isSafeValue(std::size_t at) const
    {
        auto const marker = byte(at);
        // 0x33 marks a date: an 8-byte big-endian double of seconds since 2001 follows the marker.
        if (marker == 0x33) {
            if (m_tableOffset - at < 9)
                return false;
            auto const seconds = std::bit_cast<double>(readBigEndian(m_bytes, at + 1, 8));
            return std::isfinite(seconds) && seconds >= std::numeric_limits<std::int32_t>::min()
                && seconds < std::numeric_limits<std::int32_t>::max();
        }
        if (marker >> 4 != 0x6)
            return true;
        auto units = length(at);
        // `at` now stands past the length, at the first unit; a unit whose two bytes are both zero
        // is U+0000.
        if (!units || *units > (m_tableOffset - at) / 2)
            return false;
        for (std::uint64_t unit = 0; unit < *units; ++unit) {
            if (m_bytes[at + 2 * unit] == 0 && m_bytes[at + 2 * unit + 1] == 0)
                return false;
        }
        return true;
    }

private:
    unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }

    std::string_view m_bytes;
    std::size_t m_end { 0 };
    std::size_t m_offsetWidth { 0 };
    std::size_t m_referenceWidth { 0 };
    std::uint64_t m_count { 0 };
    std::uint64_t m_top { 0 };
    std::uint64_t m_tableOffset { 0 };
};

}

bool isBinaryPropertyListReadable(std::string_view bytes)
{
    auto table = BinaryTable::read(bytes);
    if (!table)
        return false;

    // Depth-first from the top object with a stack of our own. Each object
    // is looked at once; what is learnt of it (how deep it nests, how many
    // values it unpacks to) serves every later reference to it.
    enum class Seen : std::uint8_t { Not,
        OnPath,
        Done };
    struct Frame {
        std::uint64_t object;
        std::vector<std::uint64_t> children;
        std::size_t next { 0 };
    };
    // These are per-object facts indexed by object number. height counts levels, with a leaf as 1.
    // values and unpackedBytes hold a whole subtree's totals, as if every shared object were
    // written out again at each reference to it.
    std::vector<Seen> seen(table->count(), Seen::Not);
    std::vector<int> height(table->count(), 0);
    std::vector<std::size_t> values(table->count(), 0);
    std::vector<std::uint64_t> unpackedBytes(table->count(), 0);
    std::vector<Frame> path;
    // This counts every reference read across all containers, so many small containers cannot add
    // up past the limit unnoticed.
    std::uint64_t references = 0;

    auto enter = [&](std::uint64_t object) {
        auto at = table->offset(object);
        if (!at || !table->isSafeValue(*at))
            return false;
        auto children = table->children(*at);
        if (!children)
            return false;
        references += children->size();
        if (references > kMaximumPropertyListReferences)
            return false;
        unpackedBytes[object] = table->ownBytes(*at);
        seen[object] = Seen::OnPath;
        path.push_back({ object, std::move(*children) });
        return true;
    };
    if (!enter(table->top()))
        return false;
    while (!path.empty()) {
        // The frame is taken afresh on each pass because enter() may grow `path` and move its
        // frames.
        auto& frame = path.back();
        if (frame.next < frame.children.size()) {
            auto const child = frame.children[frame.next++];
            if (seen[child] == Seen::OnPath)
                return false; // a cycle
            if (seen[child] == Seen::Done) {
                // A finished child is not walked again, but its subtree still hangs below the
                // current path. With a path of 3 and a height of 5, the child reaches depth 8.
                if (path.size() + height[child] > kMaximumPropertyListDepth)
                    return false;
                continue;
            }
            if (path.size() + 1 > kMaximumPropertyListDepth || !enter(child))
                return false;
            continue;
        }
        // All children are done, so their totals are summed into this object. A child referred to
        // twice adds its totals twice, so a list that reuses one large array many times is
        // measured by what it unpacks to, not by its size on disk.
        int deepest = 0;
        std::size_t total = 1;
        std::uint64_t unpacked = unpackedBytes[frame.object];
        for (auto child : frame.children) {
            deepest = std::max(deepest, height[child]);
            total += values[child];
            unpacked += unpackedBytes[child];
            if (total > kMaximumPropertyListValues || unpacked > kMaximumPropertyListBytes)
                return false;
        }
        height[frame.object] = deepest + 1;
        values[frame.object] = total;
        unpackedBytes[frame.object] = unpacked;
        seen[frame.object] = Seen::Done;
        path.pop_back();
    }
    return true;
}

bool isXmlPropertyListReadable(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    // Comments, character data, declarations and instructions are skipped
    // as the reader skips them, so a tag inside them counts for nothing.
    struct Skip {
        std::string_view start;
        std::string_view end;
    };
    // find_if takes the first match, so "<!--" and "<![CDATA[" must stand before the general "<!".
    constexpr Skip skips[] = { { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" }, { "<!", ">" } };

    int depth = 0;
    std::size_t at = 0;
    while ((at = bytes.find('<', at)) != std::string_view::npos) {
        auto const rest = bytes.substr(at);
        bool const special = rest.size() > 1 && (rest[1] == '!' || rest[1] == '?');
        auto const skip = special ? std::find_if(std::begin(skips), std::end(skips), [&](Skip const& s) { return rest.starts_with(s.start); }) : std::end(skips);
        if (skip != std::end(skips)) {
            auto const end = bytes.find(skip->end, at + skip->start.size());
            if (end == std::string_view::npos)
                return false;
            at = end + skip->end.size();
            continue;
        }
        auto const close = bytes.find('>', at);
        if (close == std::string_view::npos)
            return false;
        auto tag = bytes.substr(at + 1, close - at - 1);
        at = close + 1;
        // For example, "<dict><array/></dict>" takes the depth to 1, leaves it at 1 for the empty
        // array, and brings it back to 0. A closing tag with no open one fails.
        bool const closing = tag.starts_with('/');
        bool const empty = tag.ends_with('/');
        if (closing)
            tag.remove_prefix(1);
        auto const name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        // Only array and dict nest in a property list, so every other tag is passed over.
        if (name != "array" && name != "dict")
            continue;
        if (closing) {
            if (--depth < 0)
                return false;
        } else if (!empty && ++depth > kMaximumPropertyListDepth) {
            return false;
        }
    }
    return true;
}

}
