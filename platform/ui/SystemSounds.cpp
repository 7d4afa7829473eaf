/*
 * Finds sound files in the bundle directory by name and type, records every play request, and
 * hands each found file to the player the host sets.
 */
#include "SystemSounds.h"

#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"

#include <memory>
#include <system_error>

namespace platform {

namespace {

// A single path part with no separators, no dot names and no NUL, so that name.type stays directly
// inside the bundle directory.
bool isPlainName(std::string const& text)
{
    return !text.empty() && text.find('/') == std::string::npos && text.find('\\') == std::string::npos && text != "." && text != ".."
        && text.find('\0') == std::string::npos;
}

}

SystemSounds& SystemSounds::shared()
{
    return *SharedSlot<SystemSounds>::instance();
}

void SystemSounds::resetForTesting()
{
    SharedSlot<SystemSounds>::reset();
}

std::filesystem::path SystemSounds::fileFor(std::string const& name, std::string const& type)
{
    if (!isPlainName(name) || !isPlainName(type))
        return {};
    auto file = Settings::shared().bundlePath / (name + "." + type);
    // The error_code form reports a failed check as false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    return file;
}

bool SystemSounds::play(std::string const& name, std::string const& type)
{
    // Recorded before the lookup, so a missing sound still shows in played().
    m_played.push_back({ name, type });
    auto file = fileFor(name, type);
    if (file.empty())
        return false;
    // With no player set, the sound is found but nothing is heard.
    if (m_player)
        m_player(file);
    return true;
}

}
