#pragma once

#include "ScrollView.h"
#include "WebDocumentView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class HttpRequest;
class WebView;

enum class WebNavigationType { LinkClicked, BackForward, Reload, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load; no stops it before anything happens.
    virtual bool shouldStartLoadWithRequest(WebView&, std::string const& /*address*/, WebNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) { }
    virtual void webViewDidFinishLoad(WebView&) { }
    // The page could not be fetched or the server refused it; the view
    // already shows a short note saying so.
    virtual void didFailLoadWithError(WebView&, std::string const& /*reason*/) { }
};

// Shows web pages: it fetches a page through the HTTP client, lays it out
// with its style sheets and pictures, scrolls it and follows the links a
// finger taps. It keeps a history for back and forward. Scripts are never
// run, so a page's document title is its title element.
class WebView : public View {
public:
    explicit WebView(Rect const& frame);
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }

    void loadRequest(std::string const& address);
    void goBack();
    void goForward();
    // Fetches the page shown again.
    void reload();
    // Drops the load under way; the page shown stays.
    void stopLoading();

    bool canGoBack() const { return m_historyIndex > 0; }
    bool canGoForward() const { return m_historyIndex + 1 < int(m_history.size()); }
    bool isLoading() const { return m_request != nullptr; }

    // The address of the page shown or being loaded; empty before any load.
    std::string currentAddress() const;
    std::string const& documentTitle() const { return m_document->title(); }
    std::vector<std::string> const& history() const { return m_history; }
    int historyIndex() const { return m_historyIndex; }

    std::shared_ptr<ScrollView> const& scrollView() const { return m_scrollView; }
    std::shared_ptr<WebDocumentView> const& documentView() const { return m_document; }
    // Where the first link whose text contains `text` lies, in this view.
    std::optional<Rect> frameOfLink(std::string_view text) const;

    void layoutSubviews() override;

private:
    enum class HistoryMove { Push, Stay };

    void navigate(std::string const& address, WebNavigationType type, int historyIndex, HistoryMove move);
    void pageArrived(std::shared_ptr<HttpRequest> const& request);
    void fetchStyleSheets();
    void styleSheetArrived(std::string const& address, std::string text);
    void finishLoad();
    void failLoad(std::string const& reason);
    void documentHeightChanged();

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<WebDocumentView> m_document;
    std::vector<std::string> m_history;
    int m_historyIndex { -1 };

    std::shared_ptr<HttpRequest> m_request;
    std::string m_pageText;
    std::string m_pageAddress;
    std::map<std::string, std::string> m_styleSheets;
    std::vector<std::shared_ptr<HttpRequest>> m_styleSheetRequests;
};

}
