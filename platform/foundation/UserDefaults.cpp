/*
 * Preferences held in memory as a property-list dictionary, read once on construction and written
 * back as a binary file after changes. set and remove mark the store dirty and post one save to
 * the main loop; further changes before it runs fold into that save, and the destructor writes
 * whatever is still unsaved. standard() keeps one shared instance in a SharedSlot, which
 * resetForTesting empties.
 */
#include "UserDefaults.h"

#include "DeviceLog.h"
#include "Files.h"
#include "RunLoop.h"

#include "SharedSlot.h"

namespace platform {

UserDefaults& UserDefaults::standard()
{
    return *SharedSlot<UserDefaults>::instance([] { return std::make_shared<UserDefaults>(handsetPath(kDefaultFile)); });
}

void UserDefaults::resetForTesting()
{
    SharedSlot<UserDefaults>::reset();
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{
    load();
}

UserDefaults::~UserDefaults()
{
    if (m_dirty)
        synchronize();
}

void UserDefaults::load()
{
    auto result = readPropertyList(m_file);
    // A missing file is not an error: the store starts empty.
    if (result.error == PlistReadError::Missing)
        return;
    if (result.value && result.value->dictionary()) {
        m_values = *result.value->dictionary();
        return;
    }
    // Anything else, whether unreadable or not a dictionary at the top, is set aside and logged
    // under its new name, and the store starts empty.
    files::setAsideUnreadable(m_file);
    logLine("User preferences were unreadable and were set aside: " + m_file.filename().string() + ".unreadable");
}

PlistValue const* UserDefaults::object(std::string_view key) const
{
    return m_values.find(key);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    auto const* value = m_values.find(key);
    if (!value || !value->string())
        return std::nullopt;
    return *value->string();
}

bool UserDefaults::boolean(std::string_view key) const
{
    auto const* value = m_values.find(key);
    if (!value)
        return false;
    if (auto const* flag = value->boolean())
        return *flag;
    // Numbers of either kind count when non-zero, so 0.5 reads as true.
    if (auto const* number = value->integer())
        return *number != 0;
    if (auto const* number = value->real())
        return *number != 0;
    if (auto const* text = value->string())
        return *text == "1" || *text == "yes" || *text == "YES" || *text == "true";
    return false;
}

void UserDefaults::set(std::string_view key, PlistValue value)
{
    m_values.set(std::string(key), std::move(value));
    scheduleSave();
}

void UserDefaults::remove(std::string_view key)
{
    // Removing an absent key schedules no save.
    if (m_values.erase(key))
        scheduleSave();
}

void UserDefaults::scheduleSave()
{
    m_dirty = true;
    // Only one save is posted at a time; a change while it is pending just sets m_dirty.
    if (m_saveScheduled)
        return;
    m_saveScheduled = true;
    RunLoop::main().post(m_lifetime.guard([this] {
        // Cleared before saving, so a change made after this point posts a new save.
        m_saveScheduled = false;
        // A direct synchronize() may already have saved everything.
        if (m_dirty)
            synchronize();
    }));
}

bool UserDefaults::synchronize()
{
    // The folder is made first. Its result is not checked, since a failed write reports the
    // trouble.
    files::createFolder(m_file.parent_path(), 0755);
    // On failure m_dirty stays set, so a later save or the destructor tries again.
    if (!writePropertyList(m_file, PlistValue(m_values), PlistFormat::Binary, 0600))
        return false;
    m_dirty = false;
    return true;
}

}
