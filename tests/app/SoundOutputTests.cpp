// The window's sounds: one audio device for every sound, and SDL's silent
// driver, said once in the device log, where no device opens.

#include "app/SoundOutput.h"

#include "tests/support/TestSupport.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace platform;

namespace {

// A short 16-bit mono WAV at 22.05 kHz, as the bundle's tick is.
std::string tickWav()
{
    std::string samples(2 * 441, '\0');
    for (std::size_t i = 0; i < samples.size(); i += 2)
        samples[i + 1] = char(i % 64 < 32 ? 0x20 : 0xE0);
    auto word = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    return "RIFF" + word(uint32_t(36 + samples.size()), 4) + "WAVE" + "fmt " + word(16, 4) + word(1, 2) + word(1, 2)
        + word(22050, 4) + word(22050 * 2, 4) + word(2, 2) + word(16, 2) + "data" + word(uint32_t(samples.size()), 4)
        + samples;
}

std::size_t soundLines()
{
    auto lines = DeviceLog::shared().recentLines();
    return std::size_t(std::count_if(lines.begin(), lines.end(), [](std::string const& line) {
        return line.find("Sound: ") != std::string::npos;
    }));
}

class SoundOutputTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    std::filesystem::path tick = handset.root() / "tick.wav";

    void SetUp() override
    {
        ASSERT_TRUE(files::writeAtomically(tick, tickWav()));
        DeviceLog::resetForTesting();
    }

    void TearDown() override
    {
        unsetenv("SDL_AUDIODRIVER");
        // Forgets the silent driver chosen by a fallback.
        SDL_Quit();
    }
};

}

TEST_F(SoundOutputTest, EverySoundGoesToTheOneDeviceOpenedAtTheFirst)
{
    struct Case {
        char const* driver;
        std::size_t sayings;
    };
    // A driver that opens says nothing; one that does not (as ALSA without
    // a sound card) leaves the sounds to the silent driver and says so once.
    for (auto const& test : { Case { "dummy", 0 }, Case { "no-such-driver", 1 } }) {
        SCOPED_TRACE(test.driver);
        setenv("SDL_AUDIODRIVER", test.driver, 1);
        DeviceLog::resetForTesting();
        {
            SoundOutput sound;
            EXPECT_EQ(sound.device(), 0u) << "no device before the first sound";
            ASSERT_TRUE(sound.play(tick));
            auto const device = sound.device();
            EXPECT_NE(device, 0u);
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(sound.play(tick));
            EXPECT_EQ(sound.device(), device) << "the device stays open";
            EXPECT_EQ(sound.driver(), SoundOutput::kQuietDriver);
            EXPECT_FALSE(sound.play(handset.root() / "missing.wav"));
            EXPECT_FALSE(sound.play(handset.root()));
            EXPECT_EQ(soundLines(), test.sayings);
        }
        SDL_Quit();
    }
}

TEST_F(SoundOutputTest, ABrokenSoundFileIsRefused)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundOutput sound;
    auto wav = tickWav();
    for (std::size_t cut : { std::size_t(0), std::size_t(4), std::size_t(30) }) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(files::writeAtomically(tick, wav.substr(0, cut)));
        EXPECT_FALSE(sound.play(tick));
    }
}
