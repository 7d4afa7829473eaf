#pragma once

#include "View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HttpRequest;

// One laid-out HTML page, drawn through our painter. It is as tall as the
// page; the web view scrolls it. The page's pictures are fetched through
// the HTTP client and drawn once they arrive. Style sheets cannot wait in
// the middle of a layout, so the page names the ones it lacked and its
// owner lays it out again once they are fetched. Scripts are never run.
class WebDocumentView : public View {
public:
    WebDocumentView();
    ~WebDocumentView() override;

    // Lays `html` out at the view's width; addresses in it are resolved
    // against `baseAddress` (or the page's own base element).
    void showPage(std::string const& html, std::string const& baseAddress, std::map<std::string, std::string> const& styleSheets);
    void clear();

    // Linked style sheets the last page asked for that were not given.
    std::vector<std::string> const& missingStyleSheets() const { return m_missingStyleSheets; }
    // The page's title element, or empty.
    std::string const& title() const { return m_title; }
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

    void setFrame(Rect const& frame) override;
    void draw(Painter& painter, Rect const& rect) override;
    void touchesBegan(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

private:
    class Container;
    friend class Container;

    void layOut();
    void fetchPicture(std::string const& address);
    std::shared_ptr<Image> pictureAt(std::string const& address) const;
    void pictureArrived(std::string const& address, std::shared_ptr<Image> picture);

    std::unique_ptr<Container> m_container;
    std::string m_title;
    std::string m_baseAddress;
    std::vector<std::string> m_missingStyleSheets;
    std::map<std::string, std::string> m_styleSheets;
    std::map<std::string, std::shared_ptr<Image>> m_pictures;
    std::vector<std::shared_ptr<HttpRequest>> m_pictureRequests;
    std::optional<std::string> m_tappedLink;
};

}
