// A downloaded theme archive as the queue judges it before anything is
// unpacked: its central directory listed, each entry checked to stay inside
// the theme's folder.
#include "fuzz/FuzzHandset.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/ZipListing.h"

#include <set>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto& handset = fuzzing::FuzzHandset::shared();
    auto const archive = handset.root() / "theme.zip";
    fuzzing::writeTestFile(archive, std::string_view(reinterpret_cast<char const*>(data), size));

    std::string error;
    auto const entries = platform::listZipEntries(archive, &error);
    if (!entries) {
        require(!error.empty(), "an archive refused without a reason");
        return 0;
    }
    std::set<std::string> names;
    for (auto const& entry : *entries) {
        names.insert(entry.name);
        if (!platform::isContainedZipEntry(entry))
            continue;
        require(!entry.isSymbolicLink, "a link passed as contained");
        require(!entry.name.starts_with("/") && !entry.name.starts_with("\\"), "an absolute path passed as contained");
        require(entry.name.find('\0') == std::string::npos, "a name with a NUL passed as contained");
    }
    require(names.size() == entries->size(), "two entries of the same name listed");
    return 0;
}
