#pragma once

#include "Classes/core/Records.h"
#include "platform/ui/IndexPath.h"

#include <optional>
#include <string>
#include <vector>

// Delete mode of the "Upload" list: no upload, or the one whose delete badge
// shows. A long press puts an upload in it (moving it from another); a tap
// or a scroll in the grid, a switch to "Browse", or a moment after the badge
// is pressed ends it.
class DesignerPickerDeleteMode {
public:
    std::optional<platform::IndexPath> const& row() const { return m_row; }

    // Puts the upload at `row` in delete mode; answers the one that leaves
    // it, if any.
    std::optional<platform::IndexPath> begin(platform::IndexPath const& row)
    {
        auto previous = end();
        m_row = row;
        return previous;
    }
    // Answers the upload that leaves delete mode, if any.
    std::optional<platform::IndexPath> end()
    {
        auto previous = m_row;
        m_row.reset();
        return previous;
    }

    // Where the upload stored at `imageURL` stands in `items` now. The
    // service echoes only the row a removal was sent with, which an upload
    // put first in the meantime would have moved, so a removal is matched by
    // its address.
    static std::optional<std::size_t> rowOf(std::vector<BuilderPicture> const& items, std::string const& imageURL);

private:
    std::optional<platform::IndexPath> m_row;
};
