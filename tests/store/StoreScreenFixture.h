#pragma once

#include "Classes/store/BrowseByCategory.h"
#include "Classes/store/BrowseSearchController.h"
#include "Classes/store/CommentsViewController.h"
#include "Classes/store/InternetViewController.h"
#include "Classes/store/ThemeViewerController.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/StandInViewController.h"

#include <memory>
#include <string>

namespace store_testing {

// The store's own pages made real, as the app makes them, for what a store
// screen asks the navigator for; the profiles' and the builder's pages, and
// the content sources (whose list the record does not keep), stay stand-ins.
inline std::shared_ptr<platform::ViewController> storePage(std::string const& asked)
{
    auto after = [&](std::string const& prefix) -> std::optional<std::string> {
        if (asked.rfind(prefix, 0) != 0)
            return std::nullopt;
        return asked.substr(prefix.size());
    };
    if (auto id = after("theme ")) {
        auto page = std::make_shared<ThemeViewerController>();
        page->setThemeID(*id);
        return page;
    }
    if (auto address = after("web ")) {
        auto page = std::make_shared<InternetViewController>();
        page->setLoadWithURL(*address);
        return page;
    }
    if (auto id = after("comments ")) {
        auto page = std::make_shared<CommentsViewController>();
        page->setThemeID(*id);
        return page;
    }
    if (auto id = after("profile comments ")) {
        auto page = std::make_shared<CommentsViewController>();
        page->setUserID(*id);
        return page;
    }
    if (auto rest = after("category ")) {
        auto page = std::make_shared<BrowseByCategory>();
        auto space = rest->find(' ');
        page->setCategoryID(rest->substr(0, space));
        page->setCategoryName(space == std::string::npos ? "" : rest->substr(space + 1));
        return page;
    }
    if (asked == "search") {
        auto page = std::make_shared<BrowseSearchController>();
        page->setIsStandalone(false);
        return page;
    }
    return nullptr;
}

// A store screen tested on its own: the one-screen handset whose navigator
// makes the store's pages real, with a plain Browse at the root of the stack
// so that the screen under test is pushed over it, as a person reaches it.
class StoreScreenFixture : public shell_testing::ScreenFixture {
protected:
    void setUpStore(int height = 480)
    {
        setUpScreen(height);
        navigator->makePage = storePage;
        show(std::make_shared<StandInViewController>("BrowseViewController", "Browse"));
    }

    void SetUp() override { setUpStore(); }
};

}
