/*
 * Checks that the handset's `startAfresh` empties every app-wide slot the app fills at launch:
 * current prompts, navigator, transfer indicator, sign-out hook and pushed-theme handler. The test
 * fills each slot with a test object or a counting lambda and proves each one is reached. It then
 * resets and proves each slot is null or is no longer called. The idle classes do nothing, because
 * only their identity in a slot is compared.
 */
#include "Classes/core/Prompts.h"
#include "Classes/core/SignOutHook.h"
#include "Classes/core/SocketClient.h"
#include "Classes/core/TransferIndicator.h"
#include "Classes/shell/Navigator.h"
#include "platform/foundation/SharedResets.h"
#include "platform/socketio/SocketIOPacket.h"
#include "tests/core/RecordingPrompts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A navigator that makes nothing: only its place in the slot is looked at.
class IdleNavigator final : public Navigator {
public:
    std::shared_ptr<platform::ViewController> makeThemePage(std::string const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeProfilePage(std::string const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeWebPage(std::string const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeCommentsPage(std::string const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeProfileCommentsPage(std::string const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeContentSourcesPage(std::vector<ContentSource> const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeCategoryPage(std::string const&, std::string const&) override { return nullptr; }
    std::shared_ptr<platform::ViewController> makeSearchPage() override { return nullptr; }
    std::shared_ptr<platform::TabBarController> rootTabBar() override { return nullptr; }
    std::shared_ptr<QVTabBarController> customTabBar() override { return nullptr; }
    std::shared_ptr<platform::Window> window() override { return nullptr; }
    void animateInstall(std::shared_ptr<platform::Image>, platform::Rect const&) override { }
    std::shared_ptr<platform::ViewController> signInPresenter() override { return nullptr; }
    void resetTabs() override { }
};

// Empty overrides. Like the navigator, this indicator is only compared by pointer.
class IdleIndicator final : public TransferIndicator {
public:
    void setTransferBadge(std::string const&) override { }
    void flashTransfers() override { }
};

// A theme pushed from the desktop web site, as the push host sends it.
platform::SocketIOPacket pushedTheme()
{
    platform::SocketIOPacket packet;
    packet.type = platform::SocketIOPacket::Type::Event;
    // The event name and argument shape that `socketIODidReceiveEvent` hands to the pushed-theme
    // handler; the first delivery raising `pushes` to 1 shows it gets there. "apply" is sent as
    // the string "0".
    packet.name = "toDevice beginTransfer";
    packet.args = platform::Json::array({ platform::Json { { "theme", { { "id", "101" }, { "title", "Aurora Glass" } } }, { "apply", "0" } } });
    return packet;
}

}

// The ports the app connects at launch are emptied between tests, as a
// fresh program has them, even while what was connected is still held
// elsewhere: a test never meets the last test's alerts, tabs or queue.
TEST(PortReset, EveryPortTheAppConnectsIsEmptiedByTheSharedReset)
{
    testing_support::HandsetFixture handset;
    auto const prompts = std::make_shared<core_testing::RecordingPrompts>();
    auto const navigator = std::make_shared<IdleNavigator>();
    auto const indicator = std::make_shared<IdleIndicator>();
    // Both counters are captured by reference in lambdas kept in global slots. After the reset,
    // the test expects those lambdas to be dropped, so they are never called once these locals are
    // gone.
    int signOuts = 0;
    int pushes = 0;
    Prompts::setCurrent(prompts);
    Navigator::setCurrent(navigator);
    TransferIndicator::setCurrent(indicator);
    SignOutHook::setCurrent([&] { ++signOuts; });
    SocketClient::setPushedThemeHandler([&](std::string const&, std::string const&, std::string const&, bool) { ++pushes; });
    // Each one connected.
    auto client = std::make_shared<SocketClient>();
    // Delivered by calling the delegate method directly. No connection to a push host is made.
    client->socketIODidReceiveEvent(client->socketIO(), pushedTheme());
    SignOutHook::run();
    // ASSERT and not EXPECT: if any slot was not filled, the reset checks below would prove
    // nothing, so the test stops here.
    ASSERT_EQ(Prompts::current(), prompts);
    ASSERT_EQ(Navigator::current(), navigator);
    ASSERT_EQ(TransferIndicator::current(), indicator);
    ASSERT_EQ(signOuts, 1);
    ASSERT_EQ(pushes, 1);

    // The reset under test. The test objects are still held by the locals here, so the slots must
    // let go of them by themselves.
    handset.startAfresh();

    EXPECT_EQ(Prompts::current(), nullptr);
    EXPECT_EQ(Navigator::current(), nullptr);
    EXPECT_EQ(TransferIndicator::current(), nullptr);
    // With the hook dropped, running it again must leave the count at 1.
    SignOutHook::run();
    EXPECT_EQ(signOuts, 1) << "the sign-out hook was kept";
    // The same client and the same packet as before. Only the emptied handler slot differs, so
    // `pushes` must stay at 1.
    client->socketIODidReceiveEvent(client->socketIO(), pushedTheme());
    EXPECT_EQ(pushes, 1) << "the pushed-theme handler was kept";
    client.reset();
}
