#include "DesignerPickerPaging.h"

DesignerPickerPaging::Ask DesignerPickerPaging::ask(Section section, long page)
{
    auto& list = m_lists[section];
    if (list.page() > page)
        return Ask::Nothing;
    if (list.isLoading())
        return Ask::Wait;
    // The dock's uploads are few: their first page is fetched once, and the
    // list stays marked as loading so that nothing more is asked.
    bool const fetchedOnce = section == Upload && m_imageType == 3 && list.isLoaded();
    list.startLoading();
    return fetchedOnce ? Ask::Wait : Ask::Send;
}
