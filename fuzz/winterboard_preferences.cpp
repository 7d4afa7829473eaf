// Applying a theme rewrites WinterBoard's preferences: whatever the file
// held, it either stays exactly as it was or becomes the same settings with
// the theme first and active. Nothing else in it may be lost.
#include "fuzz/FuzzHandset.h"
#include "fuzz/FuzzPlist.h"

#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UTF8.h"
#include "platform/ui/ButtonPanel.h"

using fuzzing::holdsNaN;
using fuzzing::require;
using platform::PlistValue;

namespace {

// Counts the entries of the "Themes" array, and gives zero when the key is missing or holds
// anything but an array, so a "Themes" string counts as no themes.
std::size_t themeCount(PlistValue const& settings)
{
    auto const* themes = settings.member("Themes");
    return themes && themes->array() ? themes->array()->size() : 0;
}

// Only an entry whose "Name" is a string equal to `folderName` matches. Entries that are not
// dictionaries, or that have a non-string name, never match.
bool namesTheme(PlistValue const& settings, std::string const& folderName)
{
    auto const* themes = settings.member("Themes");
    if (!themes || !themes->array())
        return false;
    return std::any_of(themes->array()->begin(), themes->array()->end(), [&](PlistValue const& entry) {
        auto const* name = entry.member("Name");
        return name && name->string() && *name->string() == folderName;
    });
}

// Whatever the file held, the result must be a dictionary whose first theme is `folderName` with
// "Active" true. Only when the old file was a readable, NaN-free dictionary are its other keys and
// its theme count checked as well.
void checkApplied(std::optional<PlistValue> const& before, PlistValue const& after, std::string const& folderName)
{
    require(after.dictionary() != nullptr, "the preferences became something other than a dictionary");
    auto const* themes = after.member("Themes");
    require(themes && themes->array() && !themes->array()->empty(), "the applied preferences name no theme");
    auto const& first = themes->array()->front();
    auto const* name = first.member("Name");
    auto const* active = first.member("Active");
    require(name && name->string() && *name->string() == folderName, "the applied theme is not first");
    require(active && active->boolean() && *active->boolean(), "the applied theme is not active");
    // A missing file has nothing else to keep. A NaN never compares equal, so key-by-key checks
    // would fail on settings that were in fact kept.
    if (!before || holdsNaN(*before))
        return;
    for (auto const& [key, value] : before->dictionary()->entries()) {
        if (key == "Themes")
            continue;
        auto const* kept = after.member(key);
        require(kept && *kept == value, "a setting was lost or changed");
    }
    // An existing entry for the theme is moved, not added: two themes with none named `folderName`
    // must give three, and two with one of them named `folderName` must give two.
    std::size_t const expected = themeCount(*before) + (namesTheme(*before, folderName) ? 0 : 1);
    require(themeCount(after) == expected, "themes were lost or added");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto& handset = fuzzing::FuzzHandset::shared();
    fuzzing::InputReader input(data, size);
    // Only a first byte of 0xFF leaves the file absent; any other value writes the rest of the
    // input as the file.
    bool const fileMissing = input.byte() == 0xFF;
    std::string const folderName(input.field());
    std::string const bytes(input.rest());

    auto const file = platform::handsetPath(TransferQueue::kWinterBoardPreferences);
    // Removed first, so a file left by an earlier input cannot stand in for a missing one.
    platform::files::unlink(file);
    if (!fileMissing) {
        fuzzing::writeTestFile(file, bytes);
    }
    auto const read = platform::parsePropertyList(bytes);
    std::optional<PlistValue> before;
    // Only a dictionary counts as earlier settings; any other root gives no `before`.
    if (!fileMissing && read.value && read.value->dictionary())
        before = read.value;

    // Cleared so that any launcher call seen afterwards comes from this apply, which is what marks
    // the theme as applied.
    handset.launcher().calls.clear();
    TransferQueue::shared().applyWinterBoardTheme(folderName);
    bool const restarted = !handset.launcher().calls.empty();
    // Settings we could read can always be written back, whatever they hold
    // (a NaN aside, which never reads back as equal).
    bool const applicable = (fileMissing || (before && !holdsNaN(*before))) && platform::isValidUTF8(folderName);
    require(restarted || !applicable, "readable preferences could not take the theme");

    auto const after = platform::files::readFile(file);
    // Not applied means untouched: the file must still be absent, or be byte for byte what was
    // written.
    if (!restarted) {
        if (fileMissing)
            require(!after, "a file was left although the theme was not applied");
        else
            require(after == bytes, "the preferences changed although the theme was not applied");
        return 0;
    }
    require(fileMissing || read.value, "an unreadable file was replaced");
    require(after.has_value(), "the theme was applied but no preferences were written");
    auto const written = platform::parsePropertyList(*after);
    require(written.value.has_value(), "the written preferences do not read");
    checkApplied(before, *written.value, folderName);
    // Runs what the apply posted and resets the button panel, so the next input starts from a
    // blank state.
    platform::RunLoop::main().runPending();
    platform::ButtonPanel::resetForTesting();
    return 0;
}
