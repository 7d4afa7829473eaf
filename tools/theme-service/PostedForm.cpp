/*
 * Parses posted forms and answers lookups on them. fromUrlEncoded splits a url-encoded body into
 * FormFields in posted order and decodes each name and value with percentDecode. The lookups scan
 * those fields from the front, so the first field of a name wins, and plain fields and file parts
 * are kept apart.
 */
#include "PostedForm.h"

namespace theme_service {

namespace {

// Maps one hexadecimal digit of either case to 0 to 15. Anything else gives -1, so that the caller
// can copy a bad escape as literal text.
int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

}

std::string percentDecode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        char character = text[index];
        if (character == '+') {
            decoded += ' ';
            continue;
        }
        // index + 2 is the escape's second digit, so it must still lie inside the text; a "%4" at
        // the very end is copied as it stands.
        if (character == '%' && index + 2 < text.size()) {
            int high = hexValue(text[index + 1]);
            int low = hexValue(text[index + 2]);
            if (high >= 0 && low >= 0) {
                // Example: "%2B" gives 2 * 16 + 11 = 43, a plus sign, which stays "+" because the
                // blank test above only sees raw characters.
                decoded += static_cast<char>(high * 16 + low);
                index += 2;
                continue;
            }
        }
        decoded += character;
    }
    return decoded;
}

PostedForm PostedForm::fromUrlEncoded(std::string_view body)
{
    std::vector<FormField> fields;
    std::size_t position = 0;
    // The test is <= so that the piece after the last "&" is read too. An empty body or a trailing
    // "&" gives an empty piece, which is skipped.
    while (position <= body.size()) {
        std::size_t end = body.find('&', position);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view pair = body.substr(position, end - position);
        if (!pair.empty()) {
            // The split is on the first raw "=" before decoding, so "a%3Db=c" names the field
            // "a=b". A pair with no "=" keeps the whole pair as its name and gets an empty value.
            std::size_t equals = pair.find('=');
            FormField field;
            field.name = percentDecode(pair.substr(0, equals));
            if (equals != std::string_view::npos)
                field.value = percentDecode(pair.substr(equals + 1));
            fields.push_back(std::move(field));
        }
        position = end + 1;
    }
    return PostedForm(std::move(fields));
}

std::optional<std::string> PostedForm::value(std::string_view name) const
{
    for (auto const& field : m_fields) {
        // File parts are skipped here and plain fields in file(), so a file and a plain field may
        // share a name without hiding each other.
        if (!field.isFile && field.name == name)
            return field.value;
    }
    return std::nullopt;
}

std::string PostedForm::valueOr(std::string_view name, std::string_view fallback) const
{
    auto found = value(name);
    return found ? *found : std::string(fallback);
}

FormField const* PostedForm::file(std::string_view name) const
{
    for (auto const& field : m_fields) {
        if (field.isFile && field.name == name)
            return &field;
    }
    return nullptr;
}

}
