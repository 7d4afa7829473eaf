#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Named text items kept where only their owner can read them: a file of mode
// 0600 in a folder of mode 0700, replaced in one step on every change. Its
// values are never logged.
class SecureStore {
public:
    static constexpr char const* kDefaultFile = "/private/var/Keychains/quorvalent-credentials.plist";

    static SecureStore& shared();
    static void resetForTesting();

    explicit SecureStore(std::filesystem::path file);

    std::optional<std::string> get(std::string_view name) const;
    // Answers whether the item reached the file.
    bool set(std::string_view name, std::string_view value);
    bool remove(std::string_view name);

    std::filesystem::path const& file() const { return m_file; }

private:
    void load();
    bool save();

    std::filesystem::path m_file;
    std::map<std::string, std::string, std::less<>> m_items;
};

}
