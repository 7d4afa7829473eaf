/*
 * Keeps named text items in a sorted map loaded once from a property list file at construction.
 * Reads come only from the map; set() and remove() change the map and then rewrite the whole file
 * through save(). shared() makes one store on first use at the default handset path, and
 * resetForTesting() clears that slot.
 */
#include "SecureStore.h"

#include "DeviceLog.h"
#include "Files.h"
#include "PropertyList.h"
#include "SharedSlot.h"

namespace platform {

SecureStore& SecureStore::shared()
{
    return *SharedSlot<SecureStore>::instance([] { return std::make_shared<SecureStore>(handsetPath(kDefaultFile)); });
}

void SecureStore::resetForTesting()
{
    SharedSlot<SecureStore>::reset();
}

SecureStore::SecureStore(std::filesystem::path file)
    : m_file(std::move(file))
{
    load();
}

void SecureStore::load()
{
    auto result = readPropertyList(m_file);
    // A file that does not exist yet is an empty store, not an error, and nothing is set aside.
    if (result.error == PlistReadError::Missing)
        return;
    auto const* items = result.value ? result.value->dictionary() : nullptr;
    // Any other read failure, or a top-level value that is not a dictionary, moves the file aside
    // so the next save() starts afresh.
    if (!items) {
        files::setAsideUnreadable(m_file);
        logLine("The credential store was unreadable and was set aside.");
        return;
    }
    for (auto const& [name, value] : items->entries()) {
        // Entries whose value is not text are skipped, and they disappear from the file at the
        // next save() because save() writes only the map.
        if (auto const* text = value.string())
            m_items[name] = *text;
    }
}

std::optional<std::string> SecureStore::get(std::string_view name) const
{
    auto found = m_items.find(name);
    if (found == m_items.end())
        return std::nullopt;
    return found->second;
}

bool SecureStore::set(std::string_view name, std::string_view value)
{
    // The file holds it already: a sign-in with the stored session sets every
    // item to what it was, and each write waits for the disk.
    if (auto found = m_items.find(name); found != m_items.end() && found->second == value)
        return true;
    m_items.insert_or_assign(std::string(name), std::string(value));
    return save();
}

bool SecureStore::remove(std::string_view name)
{
    auto found = m_items.find(name);
    // Removing a name the store does not hold writes nothing and answers true.
    if (found == m_items.end())
        return true;
    m_items.erase(found);
    return save();
}

bool SecureStore::save()
{
    // Every item is written each time; the folder is made with mode 0700 before the file is
    // written with mode 0600.
    if (!files::createFolder(m_file.parent_path(), 0700))
        return false;
    PlistDictionary items;
    for (auto const& [name, value] : m_items)
        items.set(name, PlistValue(value));
    return writePropertyList(m_file, PlistValue(std::move(items)), PlistFormat::Xml, 0600);
}

}
