#pragma once

#include "Classes/shell/QVViewController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

#include <memory>
#include <string>

// The in-app browser: one web address in a web view, with a black toolbar
// of back, forward, reload (a spinner while a page loads, and the status
// bar's network spinner with it) and share below it, and the page's title
// as the screen's title. Only http and https addresses are opened in it.
class InternetViewController : public QVViewController,
                               public platform::WebViewDelegate {
public:
    // The toolbar's slots.
    enum Slot { BackSlot = 1,
        ForwardSlot = 3,
        RefreshSlot = 5,
        ActionSlot = 7,
        SlotCount = 9 };

    InternetViewController();

    // Before the view loads.
    void setLoadWithURL(std::string address) { m_loadWithURL = std::move(address); }
    std::string const& loadWithURL() const { return m_loadWithURL; }
    // What is asked for: the given address, with "http://" in front when it
    // names no scheme.
    static std::string addressFor(std::string const& given);
    // Whether the browser opens the address: http and https only.
    static bool opensAddress(std::string const& address);
    // What a tap on a link to the address does: load it, hand it to the mail
    // program, open the app's own screen, or say it cannot be opened.
    enum class AddressKind { Web,
        Mail,
        App,
        Refused };
    static AddressKind kindOfAddress(std::string const& address);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<platform::WebView> const& webView() const { return m_webView; }
    std::shared_ptr<platform::Toolbar> const& bottomToolbar() const { return m_bottomToolbar; }
    std::shared_ptr<platform::ToolbarItem> const& backButton() const { return m_backButton; }
    std::shared_ptr<platform::ToolbarItem> const& forwardButton() const { return m_forwardButton; }
    std::shared_ptr<platform::ToolbarItem> const& refreshButton() const { return m_refreshButton; }
    std::shared_ptr<platform::ToolbarItem> const& actionButton() const { return m_actionButton; }

    // Yes puts the reload button into slot 5, no a turning spinner.
    void setToolbarRefreshButton(bool refresh);
    // The share button's action.
    void goAction();

    bool shouldStartLoadWithRequest(platform::WebView&, std::string const& address, platform::WebNavigationType) override;
    void webViewDidStartLoad(platform::WebView& webView) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, std::string const& reason) override;

private:
    // A mail address goes to the mail program and one of our own links opens
    // its screen; answers whether the address went somewhere.
    static bool handOn(std::string const& address);
    void updateHistoryButtons(platform::WebView& webView);

    std::string m_loadWithURL;
    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<platform::Toolbar> m_bottomToolbar;
    std::shared_ptr<platform::ToolbarItem> m_backButton;
    std::shared_ptr<platform::ToolbarItem> m_forwardButton;
    std::shared_ptr<platform::ToolbarItem> m_refreshButton;
    std::shared_ptr<platform::ToolbarItem> m_actionButton;
    // The status bar's network spinner turns while a page loads, as it does
    // while pictures load; held from a load's start to its end, or until the
    // screen goes.
    std::shared_ptr<void> m_pageLoading;
};
