#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// A file system of a few pages mounted over a folder for one test, so that
// writes into it meet a real full disk (ENOSPC); unmounted at the end. Only
// where the test may mount one (as root): otherwise mounted() is false and
// why() says so, for the test to skip.
class SmallFileSystem {
public:
    SmallFileSystem(std::filesystem::path folder, std::uintmax_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(SmallFileSystem const&) = delete;
    SmallFileSystem& operator=(SmallFileSystem const&) = delete;

    bool mounted() const { return m_mounted; }
    std::string const& why() const { return m_why; }
    std::filesystem::path const& folder() const { return m_folder; }
    // Takes up the room that is left but about `leave` bytes, with a hidden
    // file of its own.
    bool fill(std::uintmax_t leave = 0);
    // Gives the room back.
    void empty();

    // The shell words that run a command with such a file system over
    // `folder` (its content copied in first, then filled but `leave` bytes),
    // seen by that command alone: the mount lives in a mount namespace of its
    // own and goes with the command. Empty where no namespace can be made.
    static std::string commandWithFullFolder(std::filesystem::path const& folder, std::uintmax_t leave, std::string const& command);

private:
    std::filesystem::path m_folder;
    bool m_mounted { false };
    std::string m_why;
};

}
