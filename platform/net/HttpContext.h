#pragma once

#include "platform/foundation/Json.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a request carries for whoever routes its answer: texts and records by
// key ("info", ...), a typed payload of the owner's own, and the object that
// asked. The request owns the sender until its answer has been routed, then
// lets it go, so a screen that holds its own request never keeps itself alive
// through it.
class HttpContext {
public:
    void setText(std::string const& key, std::string value);
    // A text value, or a number as decimal text; absent for anything else.
    std::optional<std::string> text(std::string_view key) const;

    void setValue(std::string const& key, Json value);
    // Null when the key is absent.
    Json const* value(std::string_view key) const;

    bool has(std::string_view key) const { return value(key) != nullptr; }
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
    Json m_values = Json::object();
    std::any m_payload;
    std::shared_ptr<void> m_sender;
};

}
