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

enum class WebNavigationType { LinkClicked,
    BackForward,
    Reload,
    Other };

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
// with its style sheets and pictures (away from the main loop, within the
// document view's limits), scrolls it and follows the links a finger taps.
// A page that cannot be fetched or shown gives way to a short page saying
// so, with a title of its own. Addresses are percent-escaped before they
// are asked for. It keeps a history for back and forward. Scripts are never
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
    // Shows a short page of the app's own in place of the page: a title, a
    // heading and a line of text.
    void showMessage(std::string const& title, std::string const& heading, std::string const& text);

    bool canGoBack() const { return m_historyIndex > 0; }
    bool canGoForward() const { return m_historyIndex + 1 < int(m_history.size()); }
    // From the request until the page is laid out with its style sheets.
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
    enum class HistoryMove { Push,
        Stay };

    void navigate(std::string const& given, WebNavigationType type, int historyIndex, HistoryMove move);
    void pageArrived(std::shared_ptr<HttpRequest> const& request);
    void pageShown();
    void fetchStyleSheets();
    void styleSheetArrived(std::string const& address, std::string text);
    void finishLoad();
    void failLoad(std::string const& title, std::string const& heading, std::string const& reason);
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
    bool m_fetchedStyleSheets { false };
    bool m_showingNewPage { false };
    std::vector<std::shared_ptr<HttpRequest>> m_styleSheetRequests;
};

}
