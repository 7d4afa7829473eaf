#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a request carries for whoever routes its answer: texts by key
// ("type", ...), a typed payload of the owner's own (a record, a tag), and
// the object that asked. The request owns the sender until its answer has
// been routed, then lets it go, so a screen that holds its own request never
// keeps itself alive through it.
class HttpContext {
public:
    void setText(std::string const& key, std::string value);
    // Absent when the key is.
    std::optional<std::string> text(std::string_view key) const;

    bool has(std::string_view key) const { return m_texts.find(key) != m_texts.end(); }
    void remove(std::string_view key);

    // Whoever builds the request reads it back by its type; null for another
    // type or none.
    void setPayload(std::any payload) { m_payload = std::move(payload); }
    template <typename T>
    T const* payload() const { return std::any_cast<T>(&m_payload); }

    void setSender(std::shared_ptr<void> sender) { m_sender = std::move(sender); }
    std::shared_ptr<void> const& sender() const { return m_sender; }
    void releaseSender() { m_sender.reset(); }

private:
    std::map<std::string, std::string, std::less<>> m_texts;
    std::any m_payload;
    std::shared_ptr<void> m_sender;
};

}
