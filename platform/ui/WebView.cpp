/*
 * Drives one page load from an address to a shown page. navigate escapes the address, lets the
 * delegate veto it, drops any load under way, updates the history and starts an HTTP request.
 * pageArrived hands the body to the document view, and its onPageShown reaches pageShown.
 * pageShown fetches the missing style sheets once, and styleSheetArrived lays the page out again
 * when the last is in; the second pageShown ends the load in finishLoad. A non-null m_request is
 * what marks a load as under way, and every failure goes through failLoad, which shows a note in
 * place of the page.
 */
#include "WebView.h"

#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace platform {

namespace {

// Replaces the characters that could open markup or end a quoted attribute with entities; every
// other byte, including UTF-8 sequences, is copied unchanged. Example: `a<b & "c"` becomes `a&lt;b
// &amp; &quot;c&quot;`.
std::string escapedForHtml(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

constexpr char const* kCannotOpenTitle = "Cannot Open Page";
constexpr char const* kCannotShowTitle = "Cannot Show Page";

// A response with no Content-Type counts as HTML. Otherwise any type containing "html" in any
// letter case counts, so "text/html; charset=utf-8" and "application/xhtml+xml" are HTML, while
// "text/plain" is not.
bool isHtml(HttpResponse const& response)
{
    auto type = response.header("Content-Type");
    if (!type)
        return true;
    std::string lowered = *type;
    // The cast to unsigned char keeps std::tolower from receiving a negative value for bytes above
    // 127.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lowered.find("html") != std::string::npos;
}

}

// The document starts with the frame's width and zero height; its height comes only from its own
// layouts, which report through onLayoutChanged.
WebView::WebView(Rect const& frame)
    : View(frame)
    , m_scrollView(std::make_shared<ScrollView>(Rect { 0, 0, frame.width(), frame.height() }))
    , m_document(std::make_shared<WebDocumentView>())
{
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
    m_scrollView->setAlwaysBounceVertical(true);
    m_document->setFrame({ 0, 0, frame.width(), 0 });
    m_scrollView->addSubview(m_document);
    addSubview(m_scrollView);
    // The page is this view's own and goes with it; the hooks are cleared
    // on the way out in case someone else still holds the page.
    m_document->onLayoutChanged = [this] { documentHeightChanged(); };
    m_document->onLinkActivated = [this](std::string const& address) {
        // A tapped link becomes a new entry just after the current one, so any forward entries are
        // dropped.
        navigate(address, WebNavigationType::LinkClicked, m_historyIndex + 1, HistoryMove::Push);
    };
    m_document->onPageShown = [this](bool shown, std::string const& reason) {
        if (shown)
            pageShown();
        else
            failLoad(kCannotShowTitle, "This page could not be shown.", reason);
    };
}

// Both the page request and any style-sheet requests are cancelled, so no answer arrives after the
// view is gone.
WebView::~WebView()
{
    m_document->onLayoutChanged = nullptr;
    m_document->onLinkActivated = nullptr;
    m_document->onPageShown = nullptr;
    if (m_request)
        m_request->cancel();
    for (auto const& request : m_styleSheetRequests)
        request->cancel();
}

void WebView::loadRequest(std::string const& address)
{
    navigate(address, WebNavigationType::Other, m_historyIndex + 1, HistoryMove::Push);
}

void WebView::goBack()
{
    // With HistoryMove::Stay only the index moves and the list is kept, so the entries ahead stay
    // reachable through goForward.
    if (canGoBack())
        navigate(m_history[m_historyIndex - 1], WebNavigationType::BackForward, m_historyIndex - 1, HistoryMove::Stay);
}

void WebView::goForward()
{
    if (canGoForward())
        navigate(m_history[m_historyIndex + 1], WebNavigationType::BackForward, m_historyIndex + 1, HistoryMove::Stay);
}

void WebView::reload()
{
    if (m_historyIndex >= 0)
        navigate(m_history[m_historyIndex], WebNavigationType::Reload, m_historyIndex, HistoryMove::Stay);
}

// The document view is left alone, so the last page stays on screen. Clearing m_request is also
// what makes isLoading false.
void WebView::stopLoading()
{
    if (m_request)
        m_request->cancel();
    m_request.reset();
    for (auto const& request : m_styleSheetRequests)
        request->cancel();
    m_styleSheetRequests.clear();
}

std::string WebView::currentAddress() const
{
    return m_historyIndex >= 0 ? m_history[m_historyIndex] : std::string();
}

std::optional<Rect> WebView::frameOfLink(std::string_view text) const
{
    auto inDocument = m_document->frameOfLink(text);
    if (!inDocument)
        return std::nullopt;
    // Converting the origin through the view tree accounts for the scroll offset. The size is
    // carried over unchanged.
    Point const origin = m_document->convertPoint(inDocument->origin, this);
    return Rect { origin, inDocument->size };
}

// Only the width follows the bounds. The height stays what the last layout gave, and the
// document's own setFrame is what lays the page out again at a new width.
void WebView::layoutSubviews()
{
    m_scrollView->setFrame(bounds());
    Rect documentFrame = m_document->frame();
    documentFrame.size.width = bounds().width();
    m_document->setFrame(documentFrame);
    documentHeightChanged();
}

void WebView::navigate(std::string const& given, WebNavigationType type, int historyIndex, HistoryMove move)
{
    // A space or a letter outside ASCII in a typed or linked address is
    // escaped, as a browser does, rather than refused by the HTTP library.
    std::string const address = percentEscapedAddress(given);
    // A veto returns before anything has changed: the current load, the history and the shown page
    // all stay as they were.
    if (auto delegate = m_delegate.lock(); delegate && !delegate->shouldStartLoadWithRequest(*this, address, type))
        return;
    stopLoading();
    if (move == HistoryMove::Push) {
        // The history is cut to the first historyIndex entries before the new one is appended.
        // Example: with [A, B, C] at index 0, a link to D gives index 1, the list is cut to [A]
        // and becomes [A, D]. The first load arrives with index 0 and an empty list.
        m_history.resize(std::min<std::size_t>(m_history.size(), historyIndex));
        m_history.push_back(address);
    }
    m_historyIndex = historyIndex;
    m_pageAddress = address;

    m_request = HttpRequest::create(address);
    // The callbacks hold only a weak pointer, so an answer that arrives after the view is gone
    // does nothing. shared_from_this requires the view to be owned by a shared_ptr.
    std::weak_ptr<WebView> weakSelf = std::static_pointer_cast<WebView>(shared_from_this());
    m_request->onFinished = [weakSelf](std::shared_ptr<HttpRequest> const& answered) {
        if (auto self = weakSelf.lock())
            self->pageArrived(answered);
    };
    m_request->onFailed = [weakSelf](std::shared_ptr<HttpRequest> const&) {
        if (auto self = weakSelf.lock())
            self->failLoad(kCannotOpenTitle, "The page could not be opened.", "The server could not be reached. Check the address and the connection, then try again.");
    };
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(*this);
    // The delegate may have moved on to another page already.
    if (m_request && !m_request->isStarted())
        m_request->start();
}

void WebView::pageArrived(std::shared_ptr<HttpRequest> const& request)
{
    HttpResponse const& response = request->response();
    // Any status from 400 up fails the load before the document is touched.
    if (response.statusCode >= 400) {
        failLoad(kCannotOpenTitle, "The page could not be opened.", "The server answered with status " + std::to_string(response.statusCode) + ".");
        return;
    }
    // A redirect's final address becomes the page's address, so relative links and pictures
    // resolve against where the page ended up.
    m_pageAddress = response.finalUrl.empty() ? request->url() : response.finalUrl;
    // A body that is not HTML is escaped and wrapped in a pre element, so plain text shows
    // literally with its line breaks kept.
    m_pageText = isHtml(response) ? response.body : "<pre>" + escapedForHtml(response.body) + "</pre>";
    // Each new page gets its own single style-sheet round. Sheets already fetched for earlier
    // pages stay in m_styleSheets and are passed along again.
    m_fetchedStyleSheets = false;
    m_showingNewPage = true;
    // Laid out away from the main loop; pageShown follows.
    m_document->showPage(m_pageText, m_pageAddress, m_styleSheets);
}

// The page is laid out. The style sheets it lacked are fetched once, and
// the page laid out again with them; then the load is over.
void WebView::pageShown()
{
    // std::exchange reads the flag and clears it in one step, so only the first showing of a new
    // page jumps to the top. The relayout after style sheets, and relayouts for pictures, keep the
    // scroll position.
    if (std::exchange(m_showingNewPage, false))
        m_scrollView->setContentOffset({ 0, m_scrollView->minimumOffset().y });
    // No request means the load was stopped or has already finished. A later layout then only
    // updates the page shown.
    if (!m_request)
        return;
    // The flag allows one round per page. If sheets are still missing after the relayout, the load
    // ends anyway, so it always ends after at most two layouts.
    if (!m_fetchedStyleSheets && !m_document->missingStyleSheets().empty()) {
        m_fetchedStyleSheets = true;
        fetchStyleSheets();
        return;
    }
    finishLoad();
}

// Every missing sheet is fetched at once and the page is laid out again when
// the last is in; a sheet that cannot be fetched counts as empty.
void WebView::fetchStyleSheets()
{
    std::weak_ptr<WebView> weakSelf = std::static_pointer_cast<WebView>(shared_from_this());
    for (auto const& address : m_document->missingStyleSheets()) {
        auto request = HttpRequest::create(address);
        request->onFinished = [weakSelf, address](std::shared_ptr<HttpRequest> const& answered) {
            if (auto self = weakSelf.lock())
                self->styleSheetArrived(address, answered->response().isSuccessStatus() ? answered->response().body : std::string());
        };
        request->onFailed = [weakSelf, address](std::shared_ptr<HttpRequest> const&) {
            if (auto self = weakSelf.lock())
                self->styleSheetArrived(address, {});
        };
        m_styleSheetRequests.push_back(request);
    }
    // The loop walks a copy because a request that answers at once reaches styleSheetArrived,
    // which may clear m_styleSheetRequests while the loop is still running.
    for (auto const& request : std::vector(m_styleSheetRequests))
        request->start();
}

void WebView::styleSheetArrived(std::string const& address, std::string text)
{
    m_styleSheets[address] = std::move(text);
    auto const& wanted = m_document->missingStyleSheets();
    // The page is laid out again only once every sheet it named has an entry, empty ones from
    // failures included. Example: the page lacked a.css and b.css. a.css arrives and b.css is
    // absent, so it returns; b.css then fails, is stored empty, and the relayout starts.
    bool const allIn = std::all_of(wanted.begin(), wanted.end(), [&](auto const& sheet) { return m_styleSheets.contains(sheet); });
    if (!allIn)
        return;
    m_styleSheetRequests.clear();
    m_document->showPage(m_pageText, m_pageAddress, m_styleSheets);
}

void WebView::finishLoad()
{
    // m_request is cleared first, so isLoading is already false when the delegate hears of the
    // finish.
    m_request.reset();
    documentHeightChanged();
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidFinishLoad(*this);
}

void WebView::showMessage(std::string const& title, std::string const& heading, std::string const& text)
{
    // Every part is escaped, so a reason containing markup shows as literal text. showNote lays
    // the note out at once, so the height read just after is already the note's.
    m_document->showNote("<html><head><title>" + escapedForHtml(title) + "</title></head><body><h3>" + escapedForHtml(heading) + "</h3><p>"
        + escapedForHtml(text) + "</p></body></html>");
    m_scrollView->setContentOffset({ 0, m_scrollView->minimumOffset().y });
    documentHeightChanged();
}

void WebView::failLoad(std::string const& title, std::string const& heading, std::string const& reason)
{
    stopLoading();
    m_pageText.clear();
    // Clearing the flag keeps a later pageShown from scrolling back to the top.
    m_showingNewPage = false;
    showMessage(title, heading, reason);
    if (auto delegate = m_delegate.lock())
        delegate->didFailLoadWithError(*this, reason);
}

// The page's background shows below a short page and past its ends as the
// list bounces, as a browser's canvas does.
void WebView::documentHeightChanged()
{
    // The content height is kept at zero or more.
    m_scrollView->setContentSize({ bounds().width(), std::max(m_document->frame().height(), 0.0) });
    setBackgroundColor(m_document->backgroundColor());
}

}
