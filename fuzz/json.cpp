// Any text through the app's JSON reader, against the library's own reading
// of the same text: the reader takes exactly the JSON texts within its
// bounds (depth, values, members of one object), and what it takes is the
// library's value. Texts past the bounds are refused, so no answer can cost
// more than they allow.
#include "platform/foundation/Json.h"

#include "fuzz/FuzzHandset.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using fuzzing::require;
using platform::Json;

namespace {

// The text's shape as the library reads it, event by event, so that a
// member met twice counts twice as it does in the text.
class ShapeCounter final : public nlohmann::json_sax<Json> {
public:
    int deepest { 0 };
    // Arrays and objects, and the items and members after a first one: what
    // the reader counts as the text's values.
    std::size_t values { 0 };
    std::size_t mostMembers { 0 };

    bool null() override { return item(); }
    bool boolean(bool) override { return item(); }
    bool number_integer(number_integer_t) override { return item(); }
    bool number_unsigned(number_unsigned_t) override { return item(); }
    bool number_float(number_float_t, string_t const&) override { return item(); }
    bool string(string_t&) override { return item(); }
    bool binary(binary_t&) override { return item(); }
    bool key(string_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(true); }
    bool end_array() override { return close(false); }
    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override { return false; }

private:
    bool item()
    {
        if (!m_items.empty() && m_items.back()++ > 0)
            ++values;
        return true;
    }
    bool open()
    {
        item();
        ++values;
        m_items.push_back(0);
        deepest = std::max(deepest, static_cast<int>(m_items.size()));
        return true;
    }
    bool close(bool object)
    {
        if (object)
            mostMembers = std::max(mostMembers, m_items.back());
        m_items.pop_back();
        return true;
    }

    std::vector<std::size_t> m_items;
};

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto const ours = platform::parseJson(text);
    // The library stops reading at a NUL byte as if the text ended there;
    // no JSON text holds one.
    if (text.find('\0') != std::string_view::npos) {
        require(!ours, "a text holding a NUL byte was taken");
        return 0;
    }
    ShapeCounter shape;
    if (!Json::sax_parse(text.begin(), text.end(), &shape)) {
        require(!ours, "a text that is no JSON was taken");
        return 0;
    }
    bool const within = shape.deepest <= platform::kDeepestJson && shape.values <= platform::kMostJsonValues
        && shape.mostMembers <= platform::kMostJsonObjectMembers;
    require(ours.has_value() == within, within ? "a JSON text within the bounds was refused" : "a text past the bounds was taken");
    if (ours)
        require(*ours == Json::parse(text.begin(), text.end(), nullptr, false), "the value taken differs from the text's");
    return 0;
}
