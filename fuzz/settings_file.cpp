// The settings file the app and the local service read at start: any bytes
// end in settings or in a clear error, never in a crash.
#include "fuzz/FuzzHandset.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto& handset = fuzzing::FuzzHandset::shared();
    auto const file = handset.root() / "settings.json";
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    fuzzing::writeTestFile(file, text);

    std::string error;
    auto const settings = platform::Settings::load(file, &error);
    if (!settings) {
        require(!error.empty(), "settings refused without a reason");
        return 0;
    }
    // Every key of the file is kept, as text.
    if (auto const object = platform::parseJsonObject(text)) {
        for (auto const& member : object->items())
            require(settings->values.contains(member.key()), "a key of the settings file was lost");
    }
    // What other parts read by key.
    for (auto const* key : { "killall_path", "platform_version", "social_handle", "api2_base_url" }) {
        settings->text(key);
        settings->path(key);
    }
    return 0;
}
