#pragma once

#include "platform/foundation/Lifetime.h"
#include "Classes/core/DataSourceDelegate.h"
#include "Classes/core/Records.h"
#include "Classes/shell/QVNetworkImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

// What the screen that made the cells gives them: the theme page, the theme
// whose like the button flips and the header row's install and Edit actions;
// the Sources list, which never shows those buttons, nothing.
class ThemeViewerCellDelegate {
public:
    virtual ~ThemeViewerCellDelegate() = default;
    virtual Theme* themeData() { return nullptr; }
    virtual void installButtonPressed(platform::Button&) { }
    virtual void editTheme() { }
};

// The one cell of the theme page: every element any row needs is made here
// once and hidden; the page shows and fills the ones its row wants. The like
// button changes at once and is put back if the service refuses.
class ThemeViewerCell : public platform::TableViewCell,
                        public DataSourceDelegate {
public:
    static constexpr int kNotLikedTag = 1;
    static constexpr int kLikedTag = 2;

    ThemeViewerCell(platform::TableViewCellStyle style, std::string reuseIdentifier, std::weak_ptr<ThemeViewerCellDelegate> delegate);

    std::weak_ptr<ThemeViewerCellDelegate> const& delegate() const { return m_delegate; }
    std::string const& themeID() const { return m_themeID; }
    void setThemeID(std::string themeID) { m_themeID = std::move(themeID); }
    bool editInstead() const { return m_editInstead; }
    void setEditInstead(bool editInstead) { m_editInstead = editInstead; }

    // The like button's title for a count: the count, or "Like" for none.
    static std::string likeTitle(long likes);

    // Hides all eighteen elements and clears the icon.
    void hideAllElements();

    // While a row is pressed or selected its elements let the pressed
    // picture show through their own background, as the handset's cells do.
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;

    void likePressed();
    void didFinishSettingLike() override;
    void didFailSettingLike() override;

    std::shared_ptr<platform::Label> const& titleLabel() const { return m_titleLabel; }
    std::shared_ptr<platform::Label> const& detailTitleLabel() const { return m_detailTitleLabel; }
    std::shared_ptr<platform::Label> const& subtitleLabel() const { return m_subtitleLabel; }
    std::shared_ptr<platform::TextView> const& descriptionLabel() const { return m_descriptionLabel; }
    std::shared_ptr<platform::ImageView> const& icon() const { return m_icon; }
    std::shared_ptr<platform::ImageView> const& accessory() const { return m_accessory; }
    std::shared_ptr<platform::ImageView> const& thumbnail() const { return m_thumbnail; }
    std::shared_ptr<platform::ImageView> const& thumbContainer() const { return m_thumbContainer; }
    std::shared_ptr<platform::Label> const& themeTitle() const { return m_themeTitle; }
    std::shared_ptr<platform::Label> const& themeDate() const { return m_themeDate; }
    std::shared_ptr<platform::ImageView> const& views() const { return m_views; }
    std::shared_ptr<platform::ImageView> const& downloads() const { return m_downloads; }
    std::shared_ptr<platform::Label> const& themeViewCount() const { return m_themeViewCount; }
    std::shared_ptr<platform::Label> const& themeDownloadCount() const { return m_themeDownloadCount; }
    std::shared_ptr<platform::Button> const& installButton() const { return m_installButton; }
    std::shared_ptr<platform::Button> const& like() const { return m_like; }
    std::shared_ptr<QVNetworkImageView> const& screenshot() const { return m_screenshot; }
    std::shared_ptr<platform::Button> const& badge() const { return m_badge; }

private:
    void buildElements();
    void wireActions();
    void showLiked();
    void showNotLiked();
    void showLikes(bool liked);
    void toggleTag();
    void showPressed();

    std::weak_ptr<ThemeViewerCellDelegate> m_delegate;
    std::string m_themeID;
    bool m_editInstead { false };
    bool m_actionsWired { false };

    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_detailTitleLabel;
    std::shared_ptr<platform::Label> m_subtitleLabel;
    std::shared_ptr<platform::TextView> m_descriptionLabel;
    std::shared_ptr<platform::ImageView> m_icon;
    std::shared_ptr<platform::ImageView> m_accessory;
    std::shared_ptr<platform::ImageView> m_thumbnail;
    std::shared_ptr<platform::ImageView> m_thumbContainer;
    std::shared_ptr<platform::Label> m_themeTitle;
    std::shared_ptr<platform::Label> m_themeDate;
    std::shared_ptr<platform::ImageView> m_views;
    std::shared_ptr<platform::ImageView> m_downloads;
    std::shared_ptr<platform::Label> m_themeViewCount;
    std::shared_ptr<platform::Label> m_themeDownloadCount;
    std::shared_ptr<platform::Button> m_installButton;
    std::shared_ptr<platform::Button> m_like;
    std::shared_ptr<QVNetworkImageView> m_screenshot;
    std::shared_ptr<platform::Button> m_badge;
    // The controls' actions run only while this lives, as long as the cell.
    platform::LifetimeToken m_lifetime;
};
