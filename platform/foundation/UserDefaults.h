#pragma once

#include "Lifetime.h"
#include "PropertyList.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user preferences: a property-list file under the handset root. Changes
// are saved soon after they are made; synchronize() saves at once.
class UserDefaults {
public:
    static constexpr char const* kDefaultFile = "/private/var/mobile/Library/Preferences/com.quorvalent.Quorvalent.plist";

    static UserDefaults& standard();
    static void resetForTesting();

    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();
    UserDefaults(UserDefaults const&) = delete;
    UserDefaults& operator=(UserDefaults const&) = delete;

    PlistValue const* object(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    // Yes for a true boolean, a non-zero number or the texts "1", "yes", "true".
    bool boolean(std::string_view key) const;

    void set(std::string_view key, PlistValue value);
    void remove(std::string_view key);

    // Answers whether the file now holds every change.
    bool synchronize();

    std::filesystem::path const& file() const { return m_file; }

private:
    void load();
    void scheduleSave();

    std::filesystem::path m_file;
    PlistDictionary m_values;
    bool m_dirty { false };
    bool m_saveScheduled { false };
    LifetimeToken m_lifetime;
};

}
