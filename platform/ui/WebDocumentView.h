#pragma once

#include "View.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HttpRequest;
class Image;
class LayoutThread;

// One laid-out HTML page, drawn through our painter. It is as tall as the
// page; the web view scrolls it. Pages come from anywhere, so each is
// screened first (size, nesting, tables, style rules and what styling them
// costs) and laid out on a thread of its own with a time budget: the page
// shown stays, and keeps answering taps, until the new one is ready. A page
// given up, or left for another, abandons its thread, which stops the
// layout and is waited for by nothing; the next page gets a new thread. A
// word of the page is measured and drawn cut as a label's line is. The page's pictures are
// fetched through the HTTP client, decoded off the main loop, held no
// larger than the page can show them, and drawn once they arrive. Style
// sheets cannot wait in the middle of a layout, so the page names the ones
// it lacked and its owner lays it out again once they are fetched. Scripts
// are never run.
class WebDocumentView : public View {
public:
    // What a page's pictures may hold in all, as decoded pixels.
    static constexpr std::uint64_t kMaxPagePictureBytes = 48ull * 1024 * 1024;
    // How long one layout may take before the page is given up.
    static constexpr double kLayoutSeconds = 5;
    // Test-only: another budget for the layouts started from now on (0 puts
    // kLayoutSeconds back).
    static void setLayoutSecondsForTesting(double seconds);
    // Test-only: told each text the page draws, as it is drawn (null stops).
    static void observeDrawnTextForTesting(std::function<void(std::string_view text)> observer);

    WebDocumentView();
    ~WebDocumentView() override;

    // Screens `html` and lays it out at the view's width, away from the main
    // loop; addresses in it are resolved against `baseAddress` (or the
    // page's own base element). onPageShown tells when it is shown, or why
    // it cannot be.
    void showPage(std::string const& html, std::string const& baseAddress, std::map<std::string, std::string> const& styleSheets);
    // One of the app's own short pages (a failure note), laid out at once.
    void showNote(std::string const& html);
    void clear();
    // A page asked for is still being laid out.
    bool isLayingOut() const { return m_pendingLayout != 0; }
    // Pictures of the page are still on their way (each, once in, lays the
    // page out again and may move what lies below it).
    bool isFetchingPictures() const { return m_picturesComing > 0; }

    // Linked style sheets the last page asked for that were not given.
    std::vector<std::string> const& missingStyleSheets() const;
    // The page's title element, or empty.
    std::string const& title() const;
    // The page's text as it reads, without markup.
    std::string text() const;
    // A page's link or picture address made absolute against the page.
    std::string resolve(std::string_view address) const;
    // Where the first link whose text contains `text` lies, in this view.
    std::optional<Rect> frameOfLink(std::string_view text) const;

    // A link was tapped: its absolute address.
    std::function<void(std::string const& address)> onLinkActivated;
    // The page's height changed (a picture arrived, the width changed).
    std::function<void()> onLayoutChanged;
    // The page given to showPage is shown (true), or cannot be (false, with
    // a reason a person can read).
    std::function<void(bool shown, std::string const& reason)> onPageShown;

    void setFrame(Rect const& frame) override;
    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

private:
    class Container;
    struct Page;
    struct Layout;

    // A layout of the current page's text with what is known now (width,
    // sheets, pictures).
    std::shared_ptr<Layout> layoutOfCurrentPage() const;
    // Screens the text (unless it is already) and lays it out; any thread.
    static std::shared_ptr<Page> makePage(std::shared_ptr<Layout const> const& layout);
    void layOutInBackground();
    void layoutFinished(std::uint64_t generation, std::shared_ptr<Page> page);
    void layoutTookTooLong(std::uint64_t generation);
    void abandonLayoutThread();
    void install(std::shared_ptr<Page> page);
    void fetchPicture(std::string const& address);
    void pictureArrived(std::string const& address, std::shared_ptr<Image> picture);
    void forgetPictures();

    std::shared_ptr<Page> m_page;
    // The thread of the page's layouts; none until one is asked for.
    std::shared_ptr<LayoutThread> m_layoutThread;
    // The page's screened text and what it is laid out with.
    std::string m_html;
    bool m_htmlScreened { false };
    std::string m_baseAddress;
    std::map<std::string, std::string> m_styleSheets;
    // The layout waited for (0: none), and the last one asked for.
    std::uint64_t m_pendingLayout { 0 };
    std::uint64_t m_lastLayout { 0 };
    // Whether the layout waited for is of a new page (rather than the one
    // shown laid out again), which onPageShown reports.
    bool m_pendingIsNewPage { false };

    std::map<std::string, std::shared_ptr<Image>> m_pictures;
    std::uint64_t m_pictureBytes { 0 };
    std::vector<std::shared_ptr<HttpRequest>> m_pictureRequests;
    // Pictures asked for and not yet in (or failed), for the page of this
    // generation; a new page starts a new generation.
    int m_picturesComing { 0 };
    unsigned m_pictureGeneration { 0 };
    void pictureSettled(unsigned generation);
    std::optional<std::string> m_tappedLink;
};

}
