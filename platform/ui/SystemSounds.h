#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Short sounds from the bundle ("tick" of type "wav"). Every sound played is
// kept for tests; the window host gives the player that makes it heard.
class SystemSounds {
public:
    struct Played {
        std::string name;
        std::string type;
        friend bool operator==(Played const&, Played const&) = default;
    };
    using Player = std::function<void(std::filesystem::path const& file)>;

    static SystemSounds& shared();
    static void resetForTesting();

    // The bundle file of a sound, or empty when it is missing or the name
    // reaches outside the bundle.
    static std::filesystem::path fileFor(std::string const& name, std::string const& type);

    // Answers whether the bundle has the sound; it is recorded either way.
    bool play(std::string const& name, std::string const& type);
    std::vector<Played> const& played() const { return m_played; }

    void setPlayer(Player player) { m_player = std::move(player); }

private:
    std::vector<Played> m_played;
    Player m_player;
};

}
