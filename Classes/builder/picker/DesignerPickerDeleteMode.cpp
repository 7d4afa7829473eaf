/*
 * Finds the first picture whose image address equals `imageURL` with a linear scan. The answer is
 * empty when none matches, and if several match, the earliest row wins.
 */
#include "DesignerPickerDeleteMode.h"

std::optional<std::size_t> DesignerPickerDeleteMode::rowOf(std::vector<BuilderPicture> const& items, std::string const& imageURL)
{
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].image == imageURL)
            return index;
    }
    return std::nullopt;
}
