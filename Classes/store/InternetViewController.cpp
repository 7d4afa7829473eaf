#include "InternetViewController.h"

#include "Classes/shell/LMHTTPImageRequest.h"
#include "Classes/shell/QVShareController.h"
#include "Classes/shell/QVTabBarController.h"
#include "Classes/shell/WebAddress.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/URLOpener.h"

using namespace platform;

InternetViewController::InternetViewController()
{
    setHideDefaultButtons(true);
}

std::string InternetViewController::addressFor(std::string const& given)
{
    return WebAddress::addressFor(given);
}

bool InternetViewController::opensAddress(std::string const& address)
{
    return WebAddress::opensAddress(address);
}

void InternetViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    // The screen always stands under the status bar and the navigation bar
    // and above the custom tab bar, whatever size its view has while it
    // loads: the toolbar ends where the tab bar begins.
    Rect const area = Screen::applicationFrame();
    double const toolbarTop = area.height() - NavigationBar::kHeight - QVTabBarController::kHeight - Toolbar::kHeight;
    m_webView = std::make_shared<WebView>(Rect { 0, 0, area.width(), toolbarTop });
    m_bottomToolbar = std::make_shared<Toolbar>(Rect { 0, toolbarTop, area.width(), Toolbar::kHeight });
    view()->addSubview(m_webView);
    view()->addSubview(m_bottomToolbar);

    std::weak_ptr<WebView> web = m_webView;
    auto self = std::dynamic_pointer_cast<InternetViewController>(shared_from_this());
    m_backButton = ToolbarItem::button(ToolbarItem::Kind::Back, web, [web](Control&) {
        if (auto view = web.lock())
            view->goBack();
    });
    m_backButton->setEnabled(false);
    m_forwardButton = ToolbarItem::button(ToolbarItem::Kind::Forward, web, [web](Control&) {
        if (auto view = web.lock())
            view->goForward();
    });
    m_forwardButton->setEnabled(false);
    std::weak_ptr<InternetViewController> weakSelf = self;
    m_actionButton = ToolbarItem::button(ToolbarItem::Kind::Action, weakSelf, [weakSelf](Control&) {
        if (auto screen = weakSelf.lock())
            screen->goAction();
    });
    m_refreshButton = ToolbarItem::flexibleSpace();
    m_bottomToolbar->setItems({ ToolbarItem::fixedSpace(8), m_backButton, ToolbarItem::fixedSpace(42), m_forwardButton, ToolbarItem::flexibleSpace(),
                                  m_refreshButton, ToolbarItem::fixedSpace(42), m_actionButton, ToolbarItem::fixedSpace(10) },
        false);
    setToolbarRefreshButton(true);
    m_bottomToolbar->setBarStyle(BarStyle::Black);

    m_webView->setDelegate(std::weak_ptr<WebViewDelegate>(self));
    std::string const address = addressFor(m_loadWithURL);
    if (opensAddress(address)) {
        m_webView->loadRequest(address);
        return;
    }
    // An address that is no web page (or none at all) is handed on or
    // refused at once, and the page says which: that one message is all,
    // where a link tapped on a page is answered with an alert.
    bool const handedOn = handOn(address);
    m_webView->showMessage(handedOn ? "Opened Elsewhere" : "Cannot Open Link", handedOn ? "This address opens outside the browser." : "This link cannot be opened here.", address);
    setTitle(m_webView->documentTitle());
}

// Later loads no longer change the title or the toolbar once the screen goes.
void InternetViewController::viewWillDisappear(bool animated)
{
    QVViewController::viewWillDisappear(animated);
    if (m_webView)
        m_webView->setDelegate({});
    m_pageLoading.reset();
}

void InternetViewController::setToolbarRefreshButton(bool refresh)
{
    if (!m_bottomToolbar)
        return;
    if (refresh) {
        std::weak_ptr<WebView> web = m_webView;
        m_refreshButton = ToolbarItem::button(ToolbarItem::Kind::Refresh, web, [web](Control&) {
            if (auto view = web.lock())
                view->reload();
        });
    } else {
        auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
        spinner->startAnimating();
        m_refreshButton = ToolbarItem::custom(spinner);
    }
    auto items = m_bottomToolbar->items();
    items[RefreshSlot] = m_refreshButton;
    m_bottomToolbar->setItems(std::move(items), false);
}

void InternetViewController::goAction()
{
    std::string address = m_webView ? m_webView->currentAddress() : std::string();
    if (address.empty())
        address = m_loadWithURL;
    QVShareController::shareController().shareURL(address, shared_from_this());
}

// Only the web is opened here. A mail address goes to the mail program and
// one of our own links opens its screen, as a deep link does; a script, a
// file of the handset or inline data never runs from a page, and the person
// is told so rather than left with a dead tap.
bool InternetViewController::shouldStartLoadWithRequest(WebView&, std::string const& address, WebNavigationType)
{
    if (opensAddress(address)) {
        setToolbarRefreshButton(false);
        return true;
    }
    if (!handOn(address))
        std::make_shared<AlertView>("Cannot Open Link", "This link cannot be opened here.", std::weak_ptr<AlertViewDelegate> {}, "OK")->show();
    return false;
}

bool InternetViewController::handOn(std::string const& address)
{
    switch (kindOfAddress(address)) {
    case AddressKind::Mail:
        URLOpener::shared().open(address);
        return true;
    case AddressKind::App:
        Application::shared().openURL(address);
        return true;
    case AddressKind::Web:
    case AddressKind::Refused:
        break;
    }
    return false;
}

InternetViewController::AddressKind InternetViewController::kindOfAddress(std::string const& address)
{
    std::string const scheme = asciiLowercased(address.substr(0, address.find(':')));
    if (opensAddress(address))
        return AddressKind::Web;
    if (scheme == "mailto")
        return AddressKind::Mail;
    if (scheme == "quorvalent")
        return AddressKind::App;
    return AddressKind::Refused;
}

void InternetViewController::webViewDidStartLoad(WebView& webView)
{
    if (!m_pageLoading)
        m_pageLoading = LMHTTPImageRequest::networkActivity();
    setTitle(webView.documentTitle());
    setToolbarRefreshButton(false);
    updateHistoryButtons(webView);
}

void InternetViewController::webViewDidFinishLoad(WebView& webView)
{
    m_pageLoading.reset();
    setTitle(webView.documentTitle());
    setToolbarRefreshButton(true);
    updateHistoryButtons(webView);
}

// The page says what went wrong; the spinner makes way for reload so the
// person can try again.
void InternetViewController::didFailLoadWithError(WebView& webView, std::string const&)
{
    m_pageLoading.reset();
    setTitle(webView.documentTitle());
    setToolbarRefreshButton(true);
    updateHistoryButtons(webView);
}

void InternetViewController::updateHistoryButtons(WebView& webView)
{
    m_backButton->setEnabled(webView.canGoBack());
    m_forwardButton->setEnabled(webView.canGoForward());
}
