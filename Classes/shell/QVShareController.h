#pragma once

#include "platform/social/ComposeViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

// Shares a theme's web page, or any address, from whichever screen asks: a
// "Share" sheet offers a tweet, a Facebook post, a mail, copying the link
// and opening it in the browser. It holds one address (and the theme's
// title) from the ask until the sheet closes.
class QVShareController final : public platform::ActionSheetDelegate,
                                public platform::ComposeViewControllerDelegate {
public:
    enum Entry : int {
        Twitter = 0,
        Facebook = 1,
        Email = 2,
        CopyLink = 3,
        OpenInSafari = 4,
        Cancel = 5,
    };

    static QVShareController& shareController();
    // Test-only: the next shareController() is a new one.
    static void resetForTesting();

    std::optional<std::string> const& targetURL() const { return m_targetURL; }
    std::optional<std::string> const& targetTitle() const { return m_targetTitle; }

    void shareThemeWithID(std::string const& themeID, std::string const& title, std::shared_ptr<platform::ViewController> const& from);
    void shareURL(std::string const& url, std::shared_ptr<platform::ViewController> const& from);

    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;
    // The mail composer's finish.
    void composeControllerDidFinish(platform::ComposeViewController& composer, platform::ComposeResult result) override;

    // The web site's page of a theme.
    static std::string themePageAddress(std::string const& themeID);

private:
    void showShareSheet(std::shared_ptr<platform::ViewController> const& from);
    void tweet();
    void postToFacebook();
    void email();
    std::shared_ptr<platform::ViewController> rootController() const;
    static void showNoAccountAlert(std::string const& title, std::string const& message);

    std::optional<std::string> m_targetURL;
    std::optional<std::string> m_targetTitle;
    // Where the sheet was asked from; sheets and composers chosen from it
    // rise over the whole app when the root is there, else over this.
    std::weak_ptr<platform::ViewController> m_asker;
};
