/*
 * Fills the rows of a theme list. A reused row first goes through prepare, which clears the
 * picture it last showed. Then showTheme lays out one theme record: its name, its date line, its
 * like state and its network thumbnail. Or showMore turns the row into a centred "Show more..."
 * row that cannot be swiped. All four functions are static and keep no state between calls.
 */
#include "ThemeRow.h"

#include "Classes/shell/SwipableCell.h"
#include "platform/foundation/DisplayText.h"
#include "platform/ui/Screen.h"

#include <cstdlib>

using namespace platform;

void ThemeRow::prepare(SwipableCell& cell)
{
    cell.themeImageView()->setImage(nullptr);
    cell.themeImageView()->setHidden(true);
}

std::string ThemeRow::dateLine(Json const& record)
{
    // strtod gives 0 for text that does not start with a number, so such a record's date line
    // shows whatever longDateText makes of time 0.
    double created = std::strtod(jsonTextOr(record, "created").c_str(), nullptr);
    std::string username;
    // The creator is optional; without it the line ends in " - " with no name after it.
    if (auto const* creator = jsonMember(record, "creator"))
        username = jsonTextOr(*creator, "username");
    return longDateText(created) + " - " + username;
}

void ThemeRow::showTheme(SwipableCell& cell, Json const& record)
{
    cell.themeImageView()->setHidden(false);
    cell.thumbnailImageView()->setHidden(false);
    cell.dateLabel()->setHidden(false);
    cell.chevron()->setHidden(false);
    cell.themeNameLabel()->setTextAlignment(TextAlignment::Left);
    cell.setDisableSwiping(false);
    cell.loadMore()->stopAnimating();

    // The first button shows as selected only when "ilike" is exactly the text "1".
    cell.button1()->setSelected(jsonText(record, "ilike") == "1");
    std::string date = dateLine(record);
    cell.setTitle(decodingHTMLEntities(jsonTextOr(record, "name")), date);
    cell.themeNameLabel()->setFrame(date.empty() ? Rect { 88, 18, 205, 20 } : Rect { 88, 9, 205, 20 });

    cell.themeImageView()->setPathToNetworkImage(jsonTextOr(record, "thumb"));
    cell.setHidden(false);
    cell.setNeedsDisplay();
}

void ThemeRow::showMore(SwipableCell& cell)
{
    cell.themeImageView()->setHidden(true);
    cell.thumbnailImageView()->setHidden(true);
    cell.dateLabel()->setHidden(true);
    cell.setTitle(kShowMore, "");
    cell.themeNameLabel()->setTextAlignment(TextAlignment::Center);
    // The label spans the whole screen width, so the centred text sits in the middle of the row.
    cell.themeNameLabel()->setFrame({ 0, 10, Screen::bounds().width(), 40 });
    cell.chevron()->setHidden(true);
    // With swiping off, the "Show more" row offers none of a theme row's swipe actions.
    cell.setDisableSwiping(true);
}
