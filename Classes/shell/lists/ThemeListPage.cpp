/*
 * Reads the "themes" page of a JSON answer and merges it into the list.
 */
#include "ThemeListPage.h"

using platform::Json;

PagedList<Theme>::Merge ThemeListPage::merge(Json const& result)
{
    return merge(records::page<Theme>(result, "themes"));
}
