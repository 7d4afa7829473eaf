/*
 * Finds the first row whose item's "image" equals the address, or none when no item matches.
 */
#include "DesignerPickerDeleteMode.h"

std::optional<std::size_t> DesignerPickerDeleteMode::rowOf(std::vector<platform::Json> const& items, std::string const& imageURL)
{
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (platform::jsonTextOr(items[index], "image") == imageURL)
            return index;
    }
    return std::nullopt;
}
