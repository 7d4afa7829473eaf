#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The fields of a form post, kept in the order the caller gave them. The
// service recomputes each request's signature from the posted order, so that
// order reaches the wire unchanged in both encodings: URL-encoded UTF-8 while
// the body holds only text fields, multipart as soon as a file part is added.
class FormBody {
public:
    struct Part {
        std::string name;
        std::string value; // a text field's value, or a file part's bytes
        bool isFile { false };
        std::string fileName;
        std::string contentType;
        std::filesystem::path path; // a file part read from disk when the body is encoded
    };

    // Appends a field; an earlier field of the same name stays.
    void addField(std::string name, std::string value);
    // Drops every earlier field of that name and appends this one, so a value
    // set again moves to the end.
    void setField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string bytes);
    // The file is read when the request is sent; an unreadable file fails it.
    void addFileFromPath(std::string name, std::filesystem::path path, std::string fileName, std::string contentType);

    std::vector<Part> const& parts() const { return m_parts; }
    std::optional<std::string> field(std::string_view name) const;
    bool isMultipart() const;

    // "a=1&b=2" with every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded.
    std::string urlEncoded() const;
    static std::string percentEncoded(std::string_view text);

    // The multipart body with `boundary`; absent when a file part cannot be
    // read.
    std::optional<std::string> multipart(std::string_view boundary) const;

    // The content type and the bytes to send. Multipart bodies get a fresh
    // boundary that occurs in none of the values.
    struct Encoded {
        std::string contentType;
        std::string bytes;
    };
    std::optional<Encoded> encode() const;

private:
    std::vector<Part> m_parts;
};

}
