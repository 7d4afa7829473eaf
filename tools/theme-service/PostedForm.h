#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace theme_service {

// One field of a posted form. File parts keep their name, file name and type
// beside their bytes.
struct FormField {
    std::string name;
    std::string value;
    bool isFile { false };
    std::string fileName;
    std::string contentType;
};

// The fields of a form in the order they were posted. The order matters: the
// app signs its fields in the order it posts them, so they are never sorted.
class PostedForm {
public:
    PostedForm() = default;
    explicit PostedForm(std::vector<FormField> fields)
        : m_fields(std::move(fields))
    {
    }

    // An "application/x-www-form-urlencoded" body: "+" is a blank, "%XX" a
    // byte; a pair without "=" has an empty value.
    static PostedForm fromUrlEncoded(std::string_view body);

    std::vector<FormField> const& fields() const { return m_fields; }
    std::vector<FormField>& fields() { return m_fields; }

    // The first plain field of that name.
    std::optional<std::string> value(std::string_view name) const;
    std::string valueOr(std::string_view name, std::string_view fallback = {}) const;
    bool has(std::string_view name) const { return value(name).has_value(); }
    // The first file part of that name.
    FormField const* file(std::string_view name) const;

private:
    std::vector<FormField> m_fields;
};

std::string percentDecode(std::string_view text);

}
