#include "ThemeListPage.h"

using platform::Json;

PagedList<Json>::Merge ThemeListPage::merge(Json const& result)
{
    return m_themes.receive(paging::recordPage(result, "themes"));
}
