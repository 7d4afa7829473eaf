#pragma once

#include "Control.h"

namespace platform {

// A row of dots, one per page, the current one lit. A tap right of the
// current dot goes a page on, left of it a page back, and sends ValueChanged.
class PageControl : public Control {
public:
    PageControl();
    explicit PageControl(Rect const& frame);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);

    void draw(Painter& painter, Rect const& rect) override;

    static constexpr double kDotSpacing = 16;

protected:
    void touchesEnded(Touch const& touch) override;

private:
    void updateHidden();

    int m_pages { 0 };
    int m_current { 0 };
    bool m_hidesForSinglePage { false };
};

}
