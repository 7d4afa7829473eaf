/*
 * Lays the theme page's table out from a loaded theme. show() records whether the theme names
 * content sources and measures the description once. rowsIn, kind and height then answer the table
 * from those fields alone. Until show() is called, every section has no rows and every height is
 * zero. The static helpers shorten the content-sources line, place the comment badge and pick the
 * screenshot's frame for a device.
 */
#include "ThemeViewerRows.h"

#include "Classes/shell/lists/CommentBadge.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

using namespace platform;

void ThemeViewerRows::show(bool hasContentFrom, std::string const& description)
{
    m_loaded = true;
    m_hasContentFrom = hasContentFrom;
    m_descriptionHeight = descriptionHeightFor(description);
}

int ThemeViewerRows::rowsIn(int section) const
{
    if (!m_loaded)
        return 0;
    switch (section) {
    case 0:
        return 5;
    case 1:
        return sectionOneRows();
    default:
        return 1;
    }
}

ThemeViewerRows::RowKind ThemeViewerRows::kind(IndexPath const& indexPath) const
{
    if (indexPath.section == 2)
        return RowKind::Screenshot;
    // Odd rows are the separators in sections 0 and 1. In section 1 with content sources, row 0 is
    // ContentFrom, row 1 a separator and row 2 Comments; without them, row 0 alone is Comments.
    if (indexPath.row % 2 == 1)
        return RowKind::Separator;
    if (indexPath.section == 1)
        return indexPath.row == 0 && sectionOneRows() == 3 ? RowKind::ContentFrom : RowKind::Comments;
    // Section 0 is Header, separator, Description, separator, Creator; row 4 falls to the default.
    switch (indexPath.row) {
    case 0:
        return RowKind::Header;
    case 2:
        return RowKind::Description;
    default:
        return RowKind::Creator;
    }
}

double ThemeViewerRows::height(IndexPath const& indexPath) const
{
    if (!m_loaded)
        return 0;
    switch (kind(indexPath)) {
    case RowKind::Header:
        return 80;
    case RowKind::Separator:
        return 2;
    case RowKind::Description:
        return m_descriptionHeight;
    case RowKind::Screenshot:
        return 376;
    default:
        return 50;
    }
}

double ThemeViewerRows::descriptionHeightFor(std::string const& description)
{
    double measured = 0;
    // The description is measured in the 15-point system font at 284 wide. A 20.7-high fit floors
    // to 20, plus 6 gives 26, so the 44 minimum wins; 100.4 gives 106.
    if (!description.empty())
        measured = std::floor(TextView::fittingSize(description, Font::system(15), kDescriptionWidth).height);
    return std::max(kMinimumDescriptionHeight, measured + 6);
}

std::string ThemeViewerRows::contentFromLine(std::string const& contentFrom)
{
    // Length counts UTF-16 units, and the cut uses the byte offset TextRange gives for 60 units. A
    // 61-unit line keeps its first 60 units and gains "..".
    if (TextRange::utf16Length(contentFrom) <= kContentFromLength)
        return contentFrom;
    return contentFrom.substr(0, TextRange::fittingByteOffset(contentFrom, kContentFromLength)) + "..";
}

std::optional<Rect> ThemeViewerRows::badgeFrame(std::string const& comments, double titleWidth)
{
    return CommentBadge::frameFor(comments, titleWidth);
}

Rect ThemeViewerRows::screenshotFrame(std::string const& device)
{
    // Any device string containing "iPad" gets the narrower, taller-placed frame.
    if (device.find("iPad") != std::string::npos)
        return { 29, 12, 262, 350 };
    return { 46, 8, 240, 360 };
}
