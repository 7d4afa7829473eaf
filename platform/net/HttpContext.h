#pragma once

#include "platform/foundation/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a request carries for whoever routes its answer: texts and records by
// key ("type", "themeID", "info", ...) and the object that asked. The request
// owns the sender until its answer has been routed, then lets it go, so a
// screen that holds its own request never keeps itself alive through it.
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

    void setSender(std::shared_ptr<void> sender) { m_sender = std::move(sender); }
    std::shared_ptr<void> const& sender() const { return m_sender; }
    void releaseSender() { m_sender.reset(); }

private:
    Json m_values = Json::object();
    std::shared_ptr<void> m_sender;
};

}
