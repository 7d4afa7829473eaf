// The navigation bar's buttons: the bar-button look, the back-arrow look,
// and how they answer a finger.

#include "Classes/shell/QVBarButton.h"
#include "ScreenFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

using QVBarButtonTest = shell_testing::BundleFixture;

}

TEST_F(QVBarButtonTest, ATextButtonIsThirtyOnePointsHighInTheBarButtonLook)
{
    // The width comes from the second argument. The height is always 31.
    QVBarButton button("Build", 60);
    EXPECT_EQ(button.frame(), (Rect { 0, 0, 60, 31 }));
    EXPECT_EQ(button.title(), "Build");
    EXPECT_EQ(button.titleColor(), Color::white(210.0 / 255.0));
    EXPECT_EQ(button.titleColor(Highlighted), Color::gray());
    EXPECT_EQ(button.titleShadowColor(), Color::black().withAlpha(0.6));
    EXPECT_EQ(button.titleLabel().shadowOffset(), (Point { 0, -1 }));
    EXPECT_EQ(button.titleLabel().font(), Font::boldSystem(12));
    ASSERT_TRUE(button.backgroundImage());
    ASSERT_TRUE(button.backgroundImage(Highlighted));
    // Normal and pressed pictures stretch from different left caps, 6 and 7, with no top cap.
    EXPECT_EQ(button.backgroundImage()->leftCapWidth(), 6);
    EXPECT_EQ(button.backgroundImage(Highlighted)->leftCapWidth(), 7);
    EXPECT_EQ(button.backgroundImage()->topCapHeight(), 0);
}

TEST_F(QVBarButtonTest, ADisabledButtonShowsItsTitleInGrey)
{
    QVBarButton button("Post", 60);
    // `currentTitleColor` follows the button's state: light grey while enabled, `gray` once
    // disabled.
    EXPECT_EQ(button.currentTitleColor(), Color::white(210.0 / 255.0));
    button.setEnabled(false);
    EXPECT_EQ(button.currentTitleColor(), Color::gray());
}

TEST_F(QVBarButtonTest, AnImageButtonShowsItsPictureWithoutATitle)
{
    auto picture = Image::blank(20, 20);
    // A picture in place of a title. The width comes from the argument and the height is again 31.
    QVBarButton button(picture, 50);
    EXPECT_EQ(button.frame(), (Rect { 0, 0, 50, 31 }));
    EXPECT_EQ(button.image(), picture);
    EXPECT_EQ(button.title(), "");
}

TEST_F(QVBarButtonTest, TheBackLookKeepsTheTitleMovedClearOfTheArrow)
{
    QVBarButton button("Browse", 70);
    auto plain = button.backgroundImage();
    // Swaps in arrow pictures with a 16-point left cap for both states. It moves the title 7
    // points right and keeps the title, colour and font.
    button.setBackButton();
    EXPECT_EQ(button.title(), "Browse");
    EXPECT_EQ(button.titleEdgeInsets(), (EdgeInsets { 0, 7, 0, 0 }));
    ASSERT_TRUE(button.backgroundImage());
    EXPECT_NE(button.backgroundImage(), plain);
    EXPECT_EQ(button.backgroundImage()->leftCapWidth(), 16);
    EXPECT_EQ(button.backgroundImage(Highlighted)->leftCapWidth(), 16);
    EXPECT_EQ(button.titleColor(), Color::white(210.0 / 255.0));
    EXPECT_EQ(button.titleLabel().font(), Font::boldSystem(12));
}

TEST_F(QVBarButtonTest, AFingerOnTheButtonShowsThePressedPictureAndLiftingSendsTheAction)
{
    auto window = std::make_shared<Window>(Screen::bounds());
    auto button = std::make_shared<QVBarButton>("Build", 60);
    // `buttonHeight` is the same 31 points the constructor uses.
    button->setFrame({ 100, 100, 60, QVBarButton::buttonHeight });
    int pressed = 0;
    button->addTarget({}, TouchUpInside, [&](Control&) { ++pressed; });
    window->addSubview(button);
    window->makeKeyAndVisible();
    TouchDriver driver(window);

    // (130, 115) is inside the frame's x 100 to 160 and y 100 to 131.
    driver.touchDown({ 130, 115 });
    EXPECT_EQ(button->currentBackgroundImage(), button->backgroundImage(Highlighted));
    // Touching down only swaps the picture; the action waits for the finger to lift inside the
    // button.
    EXPECT_EQ(pressed, 0);
    driver.touchUp({ 130, 115 });
    EXPECT_EQ(button->currentBackgroundImage(), button->backgroundImage());
    EXPECT_EQ(pressed, 1);
    // Clears the key window so it does not reach the next test.
    Window::resetForTesting();
}
