/*
 * Answers the picker grid's questions about sizes, spacing and empty text from three inputs: the
 * image kind, the section shown and the list's load state. The grid asks again for each item, so
 * every answer follows the list as it changes.
 */
#include "DesignerPickerLayout.h"

#include "Classes/shell/QVViewController.h"

using namespace platform;

Size DesignerPickerLayout::itemSize(double width) const
{
    // During the first load only the spinner shows; a failed one says so.
    if (!m_list.isLoaded() && !m_list.hasFailed())
        return Size { 0, 0 };
    // An empty or failed list gets one wide cell, the grid's width minus 30. For example, a
    // 320-point grid gives 290 by 110 for Browse icons and 290 by 70 in every other case.
    if (m_list.isEmpty())
        return Size { width - 30, m_imageType == 0 && m_section == DesignerPickerPaging::Browse ? 110.0 : 70.0 };
    if (m_imageType == 0)
        return Size { 60, 60 };
    if (m_imageType == 3)
        return Size { 290, 85 };
    return Size { 82, 122 };
}

EdgeInsets DesignerPickerLayout::insets() const
{
    if (m_list.isEmpty())
        return EdgeInsets { 15, 5, 15, 5 };
    if (m_imageType == 0)
        return EdgeInsets { 20, 15, 15, 15 };
    return EdgeInsets { 15, 15, 15, 15 };
}

std::string DesignerPickerLayout::emptyText() const
{
    if (m_list.hasFailed())
        return QVViewController::kLoadFailedTapText;
    if (m_section == DesignerPickerPaging::Browse) {
        if (m_imageType == 0)
            return "Sorry, but we don't have any\nicons for this app yet.\n\nTap Upload to use your own photos.";
        return "Sorry, but no presets are\navailable at this time.";
    }
    if (m_imageType == 0)
        return "You haven't uploaded any icons yet.";
    if (m_imageType == 3)
        return "You haven't uploaded any docks yet.";
    return "You haven't uploaded\nany wallpapers yet.";
}
