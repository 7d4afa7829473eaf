#pragma once

#include "QVNetworkImageView.h"
#include "QVSwipeableTableViewCellBackView.h"
#include "QVSwipeableTableViewCellView.h"
#include "platform/foundation/Lifetime.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationGroup.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class QVSwipeableTableView;

// Hears the back buttons of a swipeable row.
class SwipableCellDelegate {
public:
    virtual ~SwipableCellDelegate() = default;
    // Tag 1 like (or trash, for a row built without hidesTrash), 2 share,
    // 3 download, 4 comments, 5 view.
    virtual void cellButtonPressedWithTag(int tag, platform::IndexPath const& indexPath) = 0;
};

// The row of every theme list: a front view showing the theme over a back
// view with five action buttons. A sideways swipe (the table recognises it)
// slides the front off to the right; a back button reports itself and slides
// the front back with a short bounce. The lists fill the views through the
// accessors. Always made with std::make_shared.
class QVSwipeableTableViewCell : public platform::TableViewCell, public platform::AnimationDelegate {
public:
    static constexpr double kRowHeight = 60;
    static constexpr double kRevealDuration = 0.18;
    static constexpr double kHideDuration = 0.09;
    static constexpr double kBounceDuration = 0.04;
    static constexpr double kBounceOvershoot = -20;
    static constexpr double kBounceRebound = 15;
    // A like shows its pressed look for a moment before the row closes.
    static constexpr double kLikeCloseDelay = 0.1;

    enum ButtonTag { LikeOrTrashTag = 1,
        ShareTag,
        DownloadTag,
        CommentsTag,
        ViewTag };

    QVSwipeableTableViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier, bool hidesTrash);
    ~QVSwipeableTableViewCell() override;

    std::shared_ptr<SwipableCellDelegate> cellDelegate() const { return m_cellDelegate.lock(); }
    void setCellDelegate(std::weak_ptr<SwipableCellDelegate> delegate) { m_cellDelegate = std::move(delegate); }
    // The table asked for this row's index path when a back button is
    // pressed; set by the list that made the row.
    std::shared_ptr<QVSwipeableTableView> tableView() const { return m_tableView.lock(); }
    void setTableView(std::weak_ptr<QVSwipeableTableView> tableView) { m_tableView = std::move(tableView); }

    // The front and back views cover the row; the platform's own content
    // view stays empty beneath them.
    std::shared_ptr<QVSwipeableTableViewCellView> const& frontView() const { return m_frontView; }
    std::shared_ptr<QVSwipeableTableViewCellBackView> const& backView() const { return m_backView; }
    std::shared_ptr<QVNetworkImageView> const& themeImageView() const { return m_themeImageView; }
    std::shared_ptr<platform::ImageView> const& thumbnailImageView() const { return m_thumbnailImageView; }
    std::shared_ptr<platform::ImageView> const& rowBG() const { return m_rowBG; }
    std::shared_ptr<platform::ImageView> const& backBG() const { return m_backBG; }
    std::shared_ptr<platform::ImageView> const& chevron() const { return m_chevron; }
    std::shared_ptr<platform::ActivityIndicatorView> const& loadMore() const { return m_loadMore; }
    std::shared_ptr<platform::Label> const& themeNameLabel() const { return m_themeNameLabel; }
    std::shared_ptr<platform::Label> const& dateLabel() const { return m_dateLabel; }
    std::shared_ptr<platform::Button> const& button1() const { return m_button1; }
    std::shared_ptr<platform::Button> const& button2() const { return m_button2; }
    std::shared_ptr<platform::Button> const& button3() const { return m_button3; }
    std::shared_ptr<platform::Button> const& button4() const { return m_button4; }
    std::shared_ptr<platform::Button> const& button5() const { return m_button5; }

    bool contentViewMoving() const { return m_contentViewMoving; }
    bool shouldSupportSwiping() const { return m_shouldSupportSwiping; }
    void setShouldSupportSwiping(bool supports) { m_shouldSupportSwiping = supports; }
    bool disableSwiping() const { return m_disableSwiping; }
    void setDisableSwiping(bool disable) { m_disableSwiping = disable; }
    bool shouldBounce() const { return m_shouldBounce; }
    void setShouldBounce(bool bounce) { m_shouldBounce = bounce; }
    // Chosen when the row is built; changing it later keeps the buttons.
    bool hidesTrash() const { return m_hidesTrash; }
    void setHidesTrash(bool hides) { m_hidesTrash = hides; }

    void setFrame(platform::Rect const& frame) override;
    void setNeedsDisplay() override;
    // The row's own highlight; the front view is drawn again to show it.
    void setSelected(bool selected, bool animated = false) override;
    void prepareForReuse() override;

    // The three moves of the front view.
    void revealBackView();
    void hideBackView();
    // Closed at once, no animation.
    void resetViews();

    void animationDidStop(std::shared_ptr<platform::Animation> const& animation, bool finished) override;
    // The slide back from `initialXOrigin` to 0 over `hideDuration`, then the
    // bounce when shouldBounce is set.
    std::shared_ptr<platform::AnimationGroup> bounceAnimationWithHideDuration(double hideDuration, double initialXOrigin);
    void backViewButtonTapped(platform::Control& sender);

    // The big grey name every list row shows (a theme's, a category's): bold,
    // cut at its end rather than shrunk.
    static void giveRowTitleLook(platform::Label& label);

    // Hooks for subclasses, empty here.
    virtual void drawContentView(platform::Rect const& /*rect*/) { }
    virtual void drawBackView(platform::Rect const& /*rect*/) { }
    virtual void backViewWillAppear() { }
    virtual void backViewDidAppear() { }
    virtual void backViewWillDisappear() { }
    virtual void backViewDidDisappear() { }

private:
    void addElementsToContentView();
    void addElementsToBackView();
    std::shared_ptr<platform::Button> makeBackButton(int tag, char const* image, platform::Rect const& frame);
    std::weak_ptr<platform::AnimationDelegate> weakSelf();
    void cancelPendingHide();

    std::weak_ptr<SwipableCellDelegate> m_cellDelegate;
    std::weak_ptr<QVSwipeableTableView> m_tableView;
    std::shared_ptr<QVSwipeableTableViewCellView> m_frontView;
    std::shared_ptr<QVSwipeableTableViewCellBackView> m_backView;
    std::shared_ptr<QVNetworkImageView> m_themeImageView;
    std::shared_ptr<platform::ImageView> m_thumbnailImageView;
    std::shared_ptr<platform::ImageView> m_rowBG;
    std::shared_ptr<platform::ImageView> m_backBG;
    std::shared_ptr<platform::ImageView> m_chevron;
    std::shared_ptr<platform::ActivityIndicatorView> m_loadMore;
    std::shared_ptr<platform::Label> m_themeNameLabel;
    std::shared_ptr<platform::Label> m_dateLabel;
    std::shared_ptr<platform::Button> m_button1;
    std::shared_ptr<platform::Button> m_button2;
    std::shared_ptr<platform::Button> m_button3;
    std::shared_ptr<platform::Button> m_button4;
    std::shared_ptr<platform::Button> m_button5;

    bool m_contentViewMoving { false };
    bool m_shouldSupportSwiping { true };
    bool m_disableSwiping { false };
    bool m_shouldBounce { true };
    bool m_hidesTrash { false };
    platform::TimerHandle m_pendingHide { 0 };
    // The buttons' actions and the delayed close run only while this lives,
    // which is as long as the cell.
    platform::LifetimeToken m_lifetime;
};
