/*
 * Checks that a toolbar lays out its items in a row, with fixed spaces at their given widths and
 * buttons and a custom view at their own widths. Two flexible spaces split whatever width is left
 * evenly. Disabling an item reaches its control, and replacing the items takes the old views off
 * the bar.
 */
#include "UiFixture.h"

#include "platform/ui/Toolbar.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ToolbarTest, FlexibleSpacesShareWhatFixedItemsLeave)
{
    testing_support::UiFixture ui;
    auto toolbar = std::make_shared<Toolbar>(Rect { 0, 0, 320, Toolbar::kHeight });
    auto target = std::make_shared<int>(0);
    auto back = ToolbarItem::button(ToolbarItem::Kind::Back, target, [](Control&) {});
    auto share = ToolbarItem::button(ToolbarItem::Kind::Action, target, [](Control&) {});
    auto custom = ToolbarItem::custom(std::make_shared<View>(Rect { 0, 0, 20, 20 }));
    toolbar->setItems({ ToolbarItem::fixedSpace(8), back, ToolbarItem::flexibleSpace(), custom, ToolbarItem::flexibleSpace(), share, ToolbarItem::fixedSpace(10) });

    // Width left for the two flexible spaces: 320 − 8 − 30 − 20 − 30 − 10 = 222, so each gets 111.
    // The custom view starts at 8 + 30 + 111 = 149, and share starts at 149 + 20 + 111 = 280 and
    // ends at 310, before the trailing 10.
    double const share320 = (320 - 8 - 30 - 20 - 30 - 10) / 2.0;
    struct Case {
        std::shared_ptr<ToolbarItem> item;
        double x;
        double width;
    };
    Case const cases[] = {
        { back, 8, 30 },
        { custom, 8 + 30 + share320, 20 },
        { share, 8 + 30 + share320 + 20 + share320, 30 },
    };
    for (auto const& testCase : cases) {
        EXPECT_EQ(testCase.item->view()->frame().x(), testCase.x);
        EXPECT_EQ(testCase.item->view()->frame().width(), testCase.width);
        EXPECT_EQ(testCase.item->view()->frame().midY(), 22) << "centred on the bar";
        EXPECT_EQ(testCase.item->view()->superview(), toolbar);
    }

    back->setEnabled(false);
    EXPECT_FALSE(std::static_pointer_cast<Control>(back->view())->isEnabled());

    // Replacing the items takes the old ones' views off the bar.
    toolbar->setItems({ share });
    EXPECT_EQ(back->view()->superview(), nullptr);
    EXPECT_EQ(toolbar->subviews().size(), 1u);
}

}
