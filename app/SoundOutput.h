#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

// The window's sounds, played through one audio device opened at the first
// sound and kept: a machine without a sound card complained on the terminal
// at every device open. Where no device opens, SDL's dummy driver takes the
// sounds, silently, and the device log says so once.
class SoundOutput {
public:
    SoundOutput() = default;
    ~SoundOutput();
    SoundOutput(SoundOutput const&) = delete;
    SoundOutput& operator=(SoundOutput const&) = delete;

    // Plays a WAV file, cutting short the sound before it. False when the
    // file cannot be read or there is no device at all.
    bool play(std::filesystem::path const& file);

    // The audio driver the device was opened on, once a sound was played.
    std::string driver() const { return m_driver; }
    SDL_AudioDeviceID device() const { return m_device; }

    static constexpr char const* kQuietDriver = "dummy";

private:
    bool start();
    bool openDevice();

    bool m_started { false };
    SDL_AudioDeviceID m_device { 0 };
    SDL_AudioSpec m_format {};
    std::string m_driver;
};
