#pragma once

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace fuzzing {

// One handset for a whole fuzzing run: a temporary root, the main loop on a
// manual clock, development settings, a log that writes no file, and a
// launcher that starts nothing, so no input can restart a real program.
class FuzzHandset {
public:
    // Never destroyed: the shared services it resets at its end may be gone
    // by then. Only its folder is removed when the run ends.
    static FuzzHandset& shared()
    {
        static auto* handset = new FuzzHandset;
        return *handset;
    }

    std::filesystem::path const& root() const { return m_handset.root(); }
    platform::ManualClock& clock() { return m_handset.clock(); }
    platform::RecordingLauncher& launcher() { return *m_launcher; }

private:
    FuzzHandset()
    {
        // Any address a page or an answer names is fetched through a proxy
        // nobody listens on: a run never reaches the network.
        setenv("http_proxy", "http://127.0.0.1:9", 1);
        setenv("https_proxy", "http://127.0.0.1:9", 1);
        setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");

        platform::Settings settings;
        settings.apiBaseURL = "http://127.0.0.1:9/api/v3/";
        settings.webBaseURL = "http://127.0.0.1:9";
        settings.pushHost = "127.0.0.1";
        settings.pushPort = 9;
        settings.clientKey = "KEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKEY";
        settings.signingSecret = "SECRETsecretSECRETsecretSECRETsecretSECRETsec";
        settings.verifySalt1 = "saltsalt1";
        settings.verifySalt2 = "saltsal2";
        settings.pushPrefix = "prefix";
        settings.handsetRoot = m_handset.root();
        settings.bundlePath = m_handset.root() / "bundle";
        platform::Settings::install(settings);
        platform::DeviceLog::shared().setFile({});
        platform::ProcessLauncher::replaceForTesting(m_launcher);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(shared().root(), ignored);
        });
    }

    testing_support::HandsetFixture m_handset;
    std::shared_ptr<platform::RecordingLauncher> m_launcher = std::make_shared<platform::RecordingLauncher>();
};

// Takes an input apart: a few leading bytes choose what to do, the rest is
// the outside text.
class InputReader {
public:
    InputReader(std::uint8_t const* data, std::size_t size)
        : m_bytes(reinterpret_cast<char const*>(data), size)
    {
    }

    // The next byte, or 0 once the input is used up.
    std::uint8_t byte()
    {
        if (m_bytes.empty())
            return 0;
        auto const value = static_cast<std::uint8_t>(m_bytes.front());
        m_bytes.remove_prefix(1);
        return value;
    }

    // Text up to the next NUL byte (or the end), which is skipped.
    std::string_view field()
    {
        auto const end = std::min(m_bytes.find('\0'), m_bytes.size());
        auto const text = m_bytes.substr(0, end);
        m_bytes.remove_prefix(std::min(end + 1, m_bytes.size()));
        return text;
    }

    std::string_view rest()
    {
        auto const text = m_bytes;
        m_bytes = {};
        return text;
    }

    bool empty() const { return m_bytes.empty(); }

private:
    std::string_view m_bytes;
};

// Stops the run with a message when an expectation about the code does not
// hold; libFuzzer keeps the input that did it.
inline void require(bool holds, char const* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz expectation failed: %s\n", what);
    std::abort();
}

// Writes a file of the test's own, without the syncing of the app's writes,
// which would make every run wait on the disk.
inline void writeTestFile(std::filesystem::path const& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    require(file.good(), "cannot write the test file");
}

}
