#pragma once

#include "platform/foundation/Json.h"

#include <optional>

// A save written down in the handset's own folder as the user asks for it and
// forgotten once the service has it, so that an app ended before the answer
// finishes the save at its next start. Each save is one JSON object that
// names the account it belongs to (`userID`).
class PendingSaveFile {
public:
    explicit constexpr PendingSaveFile(char const* path)
        : m_path(path)
    {
    }

    std::optional<platform::Json> read() const;
    void write(platform::Json const& pending) const;
    void forget() const;
    bool exists() const;
    // The save written down for the account signed in now; one written for
    // another account is not this user's to make, and is forgotten.
    std::optional<platform::Json> readForSignedInUser() const;

private:
    char const* m_path;
};
