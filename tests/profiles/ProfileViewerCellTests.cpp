/*
 * Tests the profile header cell inside a 320 by 480 key window. A new cell hides every element
 * except an empty bio that cannot be edited. The count buttons build a single caption at their
 * first layout, chosen by their tag. Taps on the followers and following buttons reach the
 * delegate's viewFollowers, while the badge stays disabled.
 */
#include "Classes/profiles/ProfileViewerCell.h"

#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/shell/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Records each button that reached viewFollowers, in order, by address.
class HeardButtons final : public ProfileViewerCellDelegate {
public:
    std::vector<Button*> pressed;
    void viewFollowers(Button& button) override { pressed.push_back(&button); }
};

// A profile cell as wide as the screen and as tall as the header row, in a
// window a finger can reach.
class ProfileViewerCellTest : public shell_testing::BundleFixture {
protected:
    std::shared_ptr<HeardButtons> delegate { std::make_shared<HeardButtons>() };
    std::shared_ptr<ProfileViewerCell> cell;
    std::shared_ptr<Window> window;

    void SetUp() override
    {
        BundleFixture::SetUp();
        cell = std::make_shared<ProfileViewerCell>(TableViewCellStyle::Default, "Cell", delegate);
        // The cell is placed 100 points down, 320 wide and 80 tall, so finger taps in the window
        // land on it.
        cell->setFrame({ 0, 100, 320, 80 });
        window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
        window->addSubview(cell);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // The cell is released before the window that holds it.
        cell.reset();
        window.reset();
        BundleFixture::TearDown();
    }
};

}

TEST_F(ProfileViewerCellTest, ANewCellShowsOnlyItsEmptyBioAndLaysItsElementsOverTheCellItself)
{
    std::shared_ptr<View> const hidden[] = { cell->titleLabel(), cell->detailTitleLabel(), cell->icon(), cell->accessory(), cell->thumbnail(),
        cell->thumbContainer(), cell->userTitle(), cell->userLocation(), cell->badge(), cell->followersButton(), cell->followingButton() };
    for (auto const& element : hidden) {
        EXPECT_TRUE(element->isHidden());
        EXPECT_EQ(element->superview().get(), cell.get());
    }
    EXPECT_FALSE(cell->descriptionLabel()->isHidden());
    EXPECT_TRUE(cell->descriptionLabel()->text().empty());
    EXPECT_FALSE(cell->descriptionLabel()->isEditable());
    // The avatar's frame is laid over the avatar.
    auto const& order = cell->subviews();
    // Gives a view's index in the cell's subviews; a higher index is drawn over a lower one.
    auto place = [&](View const& view) { return std::find_if(order.begin(), order.end(), [&](auto const& each) { return each.get() == &view; }) - order.begin(); };
    EXPECT_LT(place(*cell->thumbnail()), place(*cell->thumbContainer()));
    EXPECT_EQ(cell->thumbnail()->borderRadius(), 8);
    // The followers button carries tag 1 and the following button tag 0, and the next test shows
    // the tag picks the caption.
    EXPECT_EQ(cell->followersButton()->tag(), 1);
    EXPECT_EQ(cell->followingButton()->tag(), 0);
}

TEST_F(ProfileViewerCellTest, ACountButtonsCaptionFollowsTheTagItHadAtItsFirstLayout)
{
    struct Case {
        int tagAtFirstLayout;
        int tagAfter;
        char const* caption;
    };
    // Tag 1 at first layout gives "Followers" and any other tag gives "Following". Changing the
    // tag afterwards does not change the caption.
    Case const cases[] = { { 1, 1, "Followers" }, { 0, 0, "Following" }, { 2, 2, "Following" }, { 1, 0, "Followers" }, { 0, 1, "Following" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.tagAtFirstLayout) + " then " + std::to_string(c.tagAfter));
        auto button = std::make_shared<ProfileFollowersButton>(Rect { 0, 0, 60, 36 });
        button->setTag(c.tagAtFirstLayout);
        // There is no caption until the first layout.
        EXPECT_EQ(button->caption(), nullptr);
        button->layoutIfNeeded();
        button->setTag(c.tagAfter);
        button->setNeedsLayout();
        button->layoutIfNeeded();
        ASSERT_NE(button->caption(), nullptr);
        EXPECT_EQ(button->caption()->text(), c.caption);
        EXPECT_EQ(button->caption()->frame(), (Rect { 0, 19, 60, 12 }));
        EXPECT_EQ(button->caption()->font(), Font::system(10));
        int captions = 0;
        for (auto const& child : button->subviews()) {
            auto label = std::dynamic_pointer_cast<Label>(child);
            // Counts the labels that carry the caption text, to show that the second layout added
            // no second caption.
            captions += label && label->text() == c.caption;
        }
        EXPECT_EQ(captions, 1) << "a second layout adds no second caption";
    }
}

TEST_F(ProfileViewerCellTest, TheCountButtonsTellTheDelegateWhichWasTappedAndTheBadgeSendsNothing)
{
    for (auto const& element : { std::shared_ptr<View>(cell->followersButton()), std::shared_ptr<View>(cell->followingButton()),
             std::shared_ptr<View>(cell->badge()) })
        element->setHidden(false);
    cell->followersButton()->setTitle("12");
    cell->followingButton()->setTitle("3");
    cell->badge()->setTitle("7");
    window->layoutIfNeeded();
    TouchDriver driver(window);

    // The followers button is found by its caption, and the following button by its title "3".
    EXPECT_TRUE(driver.tapText("Followers"));
    EXPECT_TRUE(driver.tapText("3"));
    // The badge is disabled, so tapping it calls nothing on the delegate.
    driver.tap(*cell->badge());
    ASSERT_EQ(delegate->pressed.size(), 2u);
    EXPECT_EQ(delegate->pressed[0], cell->followersButton().get());
    EXPECT_EQ(delegate->pressed[1], cell->followingButton().get());
    EXPECT_FALSE(cell->badge()->isEnabled());

    // A delegate that has gone hears nothing, and nothing breaks.
    delegate.reset();
    // Tapping after the delegate is released must still find the button and complete without a
    // crash.
    EXPECT_TRUE(driver.tapText("12"));
}
