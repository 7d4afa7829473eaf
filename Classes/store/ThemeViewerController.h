#pragma once

#include "Classes/shell/lists/GroupedRowPictures.h"
#include "Classes/shell/lists/ThemeRowActions.h"
#include "ThemeViewerCell.h"
#include "ThemeViewerRows.h"
#include "ThemeViewerThumbnail.h"

#include "Classes/shell/PageRequest.h"
#include "Classes/shell/QVViewController.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <map>
#include <memory>
#include <string>

// The page of one theme: its thumbnail, name, date, counts and install (or
// Reinstall / Remove) button, then its description, creator, content
// sources, comments and first screenshot, as grouped picture rows. Like sits
// in the header, or Edit when the signed-in user made the theme.
class ThemeViewerController : public QVViewController,
                              public ThemeViewerCellDelegate,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
public:
    using RowKind = ThemeViewerRows::RowKind;
    // Installs are refused for a moment after a press, so a quick second
    // press cannot queue the theme twice.
    static constexpr double kInstallButtonPause = 1.5;
    // What the header's thumbnail and the screenshot row show until their
    // pictures come, or when the theme has none.
    static constexpr char const* kNoThumbnailPicture = "viewThemeNoThumbnail.png";
    static constexpr char const* kNoScreenshotPicture = "viewThemeNoScreenshot.png";
    static constexpr int kBackgroundImageTag = GroupedRowPictures::kBackgroundImageTag;
    static constexpr int kSelectedBackgroundImageTag = GroupedRowPictures::kSelectedBackgroundImageTag;

    ThemeViewerController();

    void setThemeID(std::string themeID) { m_themeID = std::move(themeID); }
    std::string const& themeID() const { return m_themeID; }
    Theme* themeData() override { return &m_theme; }
    std::map<std::string, std::shared_ptr<platform::Image>> const& iconCache() const { return m_iconCache; }
    bool infoLoaded() const { return m_rows.isLoaded(); }
    double descriptionHeight() const { return m_rows.descriptionHeight(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The user's actions.
    void installButtonPressed(platform::Button& button) override;
    void editTheme() override;
    void shareOptions();
    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;

    // Answers.
    void didGetThemeInfo(Theme const& theme) override;
    // The page says so and a tap asks again; so does a new sign-in.
    void didFailGettingThemeInfo() override;
    // A theme the service does not have: the page says so, with no retry.
    void didGetThemeInfoRefusal(std::string const& message) override;
    void didRecognizeNewThemes() override;

    // Table.
    int numberOfSectionsInTableView(platform::TableView&) override { return 3; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    double heightForHeaderInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;

    RowKind rowKind(platform::IndexPath const& indexPath) const { return m_rows.kind(indexPath); }
    bool isThemeInstalled() const;

    // Whether the signed-in user made the theme, and so edits it.
    static bool editsInstead(std::string const& creatorName, std::string const& userName);

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::ActivityIndicatorView> isLoading() const { return m_request ? m_request->look().spinner : nullptr; }
    std::shared_ptr<platform::Label> isLoading2() const { return m_request ? m_request->look().label : nullptr; }
    std::shared_ptr<platform::View> const& aboveView() const { return m_aboveView; }
    std::shared_ptr<ThemeRowActions> const& rowActions() const { return m_rowActions; }

private:
    std::shared_ptr<platform::TableViewCell> themeCell(platform::TableView& table, platform::IndexPath const& indexPath);
    void showRowPosition(platform::TableViewCell& cell, platform::IndexPath const& indexPath);
    void showHeader(ThemeViewerCell& cell);
    void showLike(platform::Button& like, bool editInstead);
    void showDescription(ThemeViewerCell& cell, double height);
    void showCreator(ThemeViewerCell& cell);
    void showContentFrom(ThemeViewerCell& cell);
    void showComments(ThemeViewerCell& cell, bool onlyRow);
    void showScreenshot(ThemeViewerCell& cell);
    std::shared_ptr<platform::Image> imageWithFilename(std::string const& name);
    void fetchThumbnail();
    void keepThumbnail(std::shared_ptr<platform::Image> const& rounded);
    void installTheme();
    void revertInstallButton();
    ThemeViewerCell* headerCell() const;
    Theme theme() const;

    std::string m_themeID;
    Theme m_theme;
    ThemeViewerRows m_rows;
    std::map<std::string, std::shared_ptr<platform::Image>> m_iconCache;
    std::shared_ptr<ThemeViewerThumbnail> m_thumbnail { std::make_shared<ThemeViewerThumbnail>() };
    std::shared_ptr<platform::TableView> m_infoTableView;
    std::unique_ptr<PageRequest> m_request;
    std::shared_ptr<platform::View> m_aboveView;
    std::shared_ptr<ThemeRowActions> m_rowActions;
};
