/*
 * Turns a JSON settings file into a Settings value. Known keys fill typed fields and keep their
 * defaults when absent, and every member is also kept as text in `values`. load() reads and parses
 * the file; settingsFromJson() checks each field and resolves relative paths against the file's
 * folder. install() puts a value in one process-wide slot that shared() answers, and shared()
 * falls back to a default Settings when nothing was installed.
 */
#include "Settings.h"

#include "DeviceLog.h"
#include "Files.h"
#include "Json.h"
#include "SharedResets.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Empty until shared() or install() first fills it.
std::optional<Settings>& settingsSlot()
{
    static std::optional<Settings> settings;
    return settings;
}

// Reads one optional member of the expected type; a member of another type is
// an error, so a typo in the file is reported rather than silently ignored.
template <typename Value>
bool read(Json const& object, char const* key, Value& target, std::string* error)
{
    auto const* member = jsonMember(object, key);
    // A missing key leaves the target's default and counts as success.
    if (!member)
        return true;
    try {
        target = member->get<Value>();
        return true;
    } catch (Json::exception const&) {
        if (error)
            *error = std::string("settings: \"") + key + "\" has the wrong type";
        return false;
    }
}

// Reads one optional whole number within [minimum, maximum]. The JSON
// library converts 1e10 or 2.5 to an int without looking, so the number is
// judged as a double first, which holds every int exactly.
bool read(Json const& object, char const* key, int& target, int minimum, int maximum, std::string* error)
{
    auto const* member = jsonMember(object, key);
    if (!member)
        return true;
    auto fail = [&](char const* problem) {
        if (error)
            *error = std::string("settings: \"") + key + "\" " + problem;
        return false;
    };
    // A number written as text, such as "8080", is refused here.
    if (!member->is_number())
        return fail("has the wrong type");
    double const number = member->get<double>();
    // For example, 2.5 floors to 2, which differs, so it is refused; 1e10 is whole but still fails
    // the range check below for push_port.
    if (std::floor(number) != number)
        return fail("is not a whole number");
    // Both limits are checked on the double before the cast, so the cast always gets a value
    // inside int's range.
    if (number < minimum || number > maximum)
        return fail(("is outside " + std::to_string(minimum) + " to " + std::to_string(maximum)).c_str());
    target = static_cast<int>(number);
    return true;
}

std::filesystem::path resolved(std::string const& path, std::filesystem::path const& folder)
{
    // An empty string stays an empty path, and callers treat that as unset.
    if (path.empty())
        return {};
    std::filesystem::path value(path);
    // With folder /etc/app, the default "../build/handset" becomes /etc/build/handset after
    // normalizing.
    if (value.is_relative())
        value = folder / value;
    return value.lexically_normal();
}

}

std::string Settings::text(std::string_view key, std::string_view fallback) const
{
    auto const found = values.find(key);
    // The fallback is used only when the key is absent; a key present with an empty value answers
    // the empty text.
    return found != values.end() ? found->second : std::string(fallback);
}

std::filesystem::path Settings::path(std::string_view key, std::filesystem::path const& fallback) const
{
    auto const value = text(key);
    // Here an empty value gives the fallback whether the key is absent or present but empty.
    if (value.empty())
        return fallback;
    return resolved(value, folder);
}

namespace {

// Reads the values from a JSON object, keeping defaults for missing keys.
std::optional<Settings> settingsFromJson(Json const& object, std::filesystem::path const& folder, std::string* error)
{
    if (!object.is_object()) {
        if (error)
            *error = "settings: not a JSON object";
        return std::nullopt;
    }
    Settings settings;
    // These defaults are relative, so they are resolved against the file's folder only after the
    // reads.
    std::string handsetRoot = "../build/handset";
    std::string bundlePath = "../build/bundle";
    // The chain stops at the first failing read, so `error` names only the first bad key.
    bool ok = read(object, "api_base_url", settings.apiBaseURL, error)
        && read(object, "web_base_url", settings.webBaseURL, error)
        && read(object, "push_host", settings.pushHost, error)
        && read(object, "push_port", settings.pushPort, 1, 65535, error)
        && read(object, "push_prefix", settings.pushPrefix, error)
        && read(object, "push_secure", settings.pushSecure, error)
        && read(object, "client_key", settings.clientKey, error)
        && read(object, "signing_secret", settings.signingSecret, error)
        && read(object, "verify_salt_1", settings.verifySalt1, error)
        && read(object, "verify_salt_2", settings.verifySalt2, error)
        && read(object, "staff_usernames", settings.staffUsernames, error)
        && read(object, "handset_root", handsetRoot, error)
        && read(object, "bundle_path", bundlePath, error)
        && read(object, "screen_height", settings.screenHeight, 1, std::numeric_limits<int>::max(), error)
        && read(object, "screen_scale", settings.screenScale, error)
        && read(object, "image_cache_megabytes", settings.imageCacheMegabytes, 1, 4096, error)
        && read(object, "theme_unpack_megabytes", settings.themeUnpackMegabytes, 1, 65536, error);
    if (!ok)
        return std::nullopt;
    settings.handsetRoot = resolved(handsetRoot, folder);
    settings.bundlePath = resolved(bundlePath, folder);
    // Every member is copied, both known and unknown ones; when jsonText gives no text, the
    // member's JSON serialization is kept instead.
    for (auto const& [key, value] : object.items())
        settings.values[key] = jsonText(value).value_or(value.dump());
    settings.folder = folder;
    return settings;
}

}

std::optional<Settings> Settings::load(std::filesystem::path const& file, std::string* error)
{
    auto text = files::readFile(file);
    if (!text) {
        if (error)
            *error = "settings: cannot read " + file.string();
        return std::nullopt;
    }
    auto object = parseJsonObject(*text);
    if (!object) {
        if (error)
            *error = "settings: " + file.string() + " is not a JSON object";
        return std::nullopt;
    }
    // The absolute path makes relative paths in the file follow the file's own location rather
    // than the working directory.
    auto folder = std::filesystem::absolute(file).parent_path();
    return settingsFromJson(*object, folder, error);
}

Settings const& Settings::shared()
{
    auto& slot = settingsSlot();
    if (!slot)
        slot = Settings();
    return *slot;
}

void Settings::install(Settings settings)
{
    auto& log = DeviceLog::shared();
    // Each of these five values is handed to the log's registerSecret before the settings are
    // stored.
    for (auto const* secret : { &settings.clientKey, &settings.signingSecret, &settings.verifySalt1, &settings.verifySalt2, &settings.pushPrefix })
        log.registerSecret(*secret);
    // An empty root leaves HandsetRoot as it was.
    if (!settings.handsetRoot.empty())
        HandsetRoot::set(settings.handsetRoot);
    settingsSlot() = std::move(settings);
    // The reset puts default settings back in the slot; it is registered on every install() call.
    registerReset(ResetStage::State, "Settings", [] { settingsSlot() = Settings(); });
}

}
