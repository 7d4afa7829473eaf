#include "SoundOutput.h"

#include "platform/foundation/DeviceLog.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// While the device opens, what the sound libraries write to the terminal is
// held back: ALSA writes eight lines of its configuration's faults when the
// machine has no sound card, which read as a crash. Lines of anyone else's
// (another thread may write meanwhile) go on to the terminal afterwards.
class HeldStandardError {
public:
    HeldStandardError()
    {
        std::fflush(stderr);
        m_held = std::tmpfile();
        if (!m_held)
            return;
        m_saved = dup(STDERR_FILENO);
        if (m_saved < 0 || dup2(fileno(m_held), STDERR_FILENO) < 0) {
            if (m_saved >= 0)
                close(m_saved);
            m_saved = -1;
        }
    }

    ~HeldStandardError()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            for (auto const& line : lines())
                if (!line.starts_with("ALSA lib "))
                    std::fprintf(stderr, "%s\n", line.c_str());
        }
        if (m_held)
            std::fclose(m_held);
    }

    HeldStandardError(HeldStandardError const&) = delete;
    HeldStandardError& operator=(HeldStandardError const&) = delete;

private:
    std::vector<std::string> lines() const
    {
        std::vector<std::string> lines;
        std::rewind(m_held);
        std::string text;
        char buffer[4096];
        std::size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, m_held)) > 0)
            text.append(buffer, count);
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(line);
        return lines;
    }

    std::FILE* m_held { nullptr };
    int m_saved { -1 };
};

}

SoundOutput::~SoundOutput()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);
    if (m_started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundOutput::openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // A common format; each sound is converted to whatever the device took.
    SDL_AudioSpec wanted {};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &m_format, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (m_device) {
        m_driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Audio starts with the first sound: SDL's audio keeps a thread that looks
// for new devices ten times a second, which would wake an idle window for
// nothing.
bool SoundOutput::start()
{
    if (m_started)
        return m_device != 0;
    m_started = true;
    std::string reason;
    {
        HeldStandardError held;
        if (openDevice())
            return true;
        reason = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kQuietDriver, SDL_HINT_OVERRIDE);
        openDevice();
    }
    if (!m_device) {
        platform::logLine("Sound: no audio device opened (" + reason + "); the app runs silent");
        return false;
    }
    platform::logLine("Sound: no audio device opened (" + reason + "); sounds go to SDL's dummy driver");
    return true;
}

bool SoundOutput::play(std::filesystem::path const& file)
{
    if (!start())
        return false;
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &format, &buffer, &length))
        return false;
    SDL_AudioCVT conversion;
    int const needed = SDL_BuildAudioCVT(&conversion, format.format, format.channels, format.freq, m_format.format,
        m_format.channels, m_format.freq);
    if (needed < 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    std::vector<Uint8> samples(std::size_t(length) * std::size_t(std::max(conversion.len_mult, 1)));
    std::copy(buffer, buffer + length, samples.begin());
    SDL_FreeWAV(buffer);
    if (needed > 0) {
        conversion.buf = samples.data();
        conversion.len = int(length);
        if (SDL_ConvertAudio(&conversion) != 0)
            return false;
        samples.resize(std::size_t(conversion.len_cvt));
    } else {
        samples.resize(length);
    }
    SDL_ClearQueuedAudio(m_device);
    SDL_QueueAudio(m_device, samples.data(), Uint32(samples.size()));
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}
