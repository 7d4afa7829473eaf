// The navigation bar's own picture: drawn by the bar on systems before
// version 5, left to the bar image from version 5 on, never on a plain bar.

#include "Classes/shell/QVNavigationBar.h"
#include "ScreenFixture.h"

#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class QVNavigationBarTest : public shell_testing::BundleFixture {
protected:
    void SetUp() override
    {
        BundleFixture::SetUp();
        QVNavigationBar::install();
    }
    void TearDown() override
    {
        NavigationBar::setOwnDrawing(nullptr);
        BundleFixture::TearDown();
    }

    // Changes only the system version the bar reads for its decision. The model and name strings
    // stay fixed, so a version string alone picks each case.
    static void runOnSystem(char const* version)
    {
        DeviceFacts::setForTesting(DeviceFacts { "iPhone3,1", "Kim's iPhone", version });
    }
};

}

// The cases give the rule. "4.3.5" is older despite its extra parts, and "10.3" counts as five or
// later although "1" sorts before "5" as text, so the whole leading number is compared as a
// number. Empty and non-numeric strings count as older, and a leading number longer than any
// integer type holds still counts as five or later.
TEST_F(QVNavigationBarTest, TheVersionCountsByItsWholeLeadingNumber)
{
    struct Case {
        char const* version;
        bool fiveOrLater;
    };
    std::vector<Case> const cases {
        { "4.3", false },
        { "4.3.5", false },
        { "5.0", true },
        { "6.1.3", true },
        { "10.3", true },
        { "3", false },
        { "", false },
        { "beta", false },
        { "12345678901234567890", true },
    };
    // The version is printed in quotes so that a failure on the empty string still shows which
    // case it was.
    for (auto const& test : cases)
        EXPECT_EQ(QVNavigationBar::isFirmwareOS5(test.version), test.fiveOrLater) << '"' << test.version << '"';
}

TEST_F(QVNavigationBarTest, OnlyAnOlderSystemDrawsTheBarPictureAndOnlyTheTitledTagAddsTheMark)
{
    // Reference picture: a bar that is given the bundle's plain bar image as its background and
    // rendered at scale 1. The own-drawn bars below must match it at the edge.
    auto plain = Renderer::render(
        *[] {
            auto bar = std::make_shared<NavigationBar>();
            bar->setBackgroundImage(ImageRegistry::shared().named("navBar.png"));
            return bar;
        }(),
        1);
    auto titled = bundleImage("navBarWithTitle.png");
    ASSERT_TRUE(plain);
    ASSERT_TRUE(titled);
    // The mark lies in the middle of the titled picture; its edge shows the
    // plain bar through.
    Point const middle { 160, 22 };
    // Guards the mark check. If the titled picture were transparent at its middle, a mark drawn
    // there could not be told from none.
    ASSERT_NE(titled->pixelAt(int(middle.x), int(middle.y)).alpha, 0);

    struct Case {
        char const* name;
        char const* version;
        int tag;
        bool drawsBar;
        bool drawsMark;
    };
    // Tag 0 on an older system draws the plain picture. The titled tag adds the mark, and the
    // plain tag draws nothing even on an older system. From version 5 on, nothing is drawn
    // whatever the tag.
    std::vector<Case> const cases {
        { "old system", "4.3", 0, true, false },
        { "old system, titled", "4.2.1", QVNavigationBar::kTitledTag, true, true },
        { "old system, plain tag", "4.3", QVNavigationBar::kPlainTag, false, false },
        { "version 5", "5.0", 0, false, false },
        { "version 10, titled", "10.3", QVNavigationBar::kTitledTag, false, false },
    };
    for (auto const& test : cases) {
        runOnSystem(test.version);
        // A fresh bar with no background image, so any opaque pixel comes from the bar's own
        // drawing for the current version.
        NavigationBar bar;
        bar.setTag(test.tag);
        auto shot = Renderer::render(bar, 1);
        ASSERT_TRUE(shot) << test.name;
        // Point (5, 30) lies near the left end, away from the mark, so it must equal the reference
        // whenever the bar draws at all.
        Pixel const edge = shot->pixelAt(5, 30);
        Pixel const centre = shot->pixelAt(int(middle.x), int(middle.y));
        // When the bar leaves drawing alone, both probe points must be fully transparent, and the
        // pixel comparisons below do not apply.
        if (!test.drawsBar) {
            EXPECT_EQ(edge.alpha, 0) << test.name;
            EXPECT_EQ(centre.alpha, 0) << test.name;
            continue;
        }
        EXPECT_EQ(edge, plain->pixelAt(5, 30)) << test.name;
        // The centre differs from the plain reference exactly when the titled mark is drawn over
        // it.
        EXPECT_EQ(centre != plain->pixelAt(int(middle.x), int(middle.y)), test.drawsMark) << test.name;
    }
}

// On a newer system the bar draws nothing itself, but an image given through setBackgroundImage
// still renders fully opaque at the edge.
TEST_F(QVNavigationBarTest, ABarImageGivenToTheBarStillShowsOnANewerSystem)
{
    runOnSystem("6.1");
    NavigationBar bar;
    bar.setBackgroundImage(bundleImage("navBar.png"));
    auto shot = Renderer::render(bar, 1);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelAt(5, 30).alpha, 255);
}
