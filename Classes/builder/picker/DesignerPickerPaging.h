#pragma once

#include "Classes/core/PagedList.h"
#include "Classes/core/Records.h"

#include <array>

// The picker's two lists, "Browse" and "Upload", each paged through the
// service: what each holds, and when a page of it may be asked for. At most
// one page of a list is out at a time, and the dock's uploads, being few,
// are asked for once.
class DesignerPickerPaging {
public:
    using List = PagedList<BuilderPicture>;

    enum Section { Browse = 0,
        Upload = 1 };
    enum class Ask {
        // A later page is held already: nothing changes.
        Nothing,
        // A page of the list is out, or none may be asked for: the list
        // waits as it is.
        Wait,
        // The page is to be sent; the list now counts it as out.
        Send,
    };

    explicit DesignerPickerPaging(int imageType)
        : m_imageType(imageType)
    {
    }

    List const& list(Section section) const { return m_lists[section]; }
    List& list(Section section) { return m_lists[section]; }

    Ask ask(Section section, long page);
    // A page's pictures join the section's list. An answer without a list
    // in it is no page: it arrives as a failure.
    void receive(Section section, Page<BuilderPicture> page) { m_lists[section].receive(std::move(page)); }
    void fail(Section section) { m_lists[section].fail(); }

private:
    int m_imageType { 0 };
    std::array<List, 2> m_lists;
};
