// Loading pictures into a network image view from a real server on
// loopback: the memory cache and its expiry, cancels, failures, redirects.

#include "NetworkImageFixture.h"
#include "ShellPictures.h"
#include "platform/foundation/Files.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/RecordingTransport.h"

using namespace platform;
using shell_testing::NetworkImageFixture;

namespace {

// Counts the subclass hooks.
class HookedImageView : public LMNetworkImageView {
public:
    using LMNetworkImageView::LMNetworkImageView;
    int starts { 0 };
    int loads { 0 };
    int failures { 0 };
    // Keeps only the most recent failure.
    HttpError lastError;

protected:
    void networkImageViewDidStartLoading() override { ++starts; }
    void networkImageViewDidLoadImage(std::shared_ptr<Image> const&) override { ++loads; }
    void networkImageViewDidFailToLoad(HttpError const& error) override
    {
        ++failures;
        lastError = error;
    }
};

class NetworkImageViewTest : public NetworkImageFixture {
protected:
    // Builds the memory-cache key the view itself would use for a path, from its frame size,
    // content mode and scale options.
    std::string keyFor(LMNetworkImageView const& view, std::string const& path) const
    {
        return view.cacheKeyForURL(url(path), view.frame().size, view.contentMode(), view.scaleOptions());
    }
};

}

TEST_F(NetworkImageViewTest, ALoadedPictureIsShownProcessedForTheViewAndKeptInMemory)
{
    // At scale 2, the 128×86 result is 64×43 points, aspect-filled as in the request tests.
    shell_testing::ScreenScale screen(2);
    auto view = makeView<HookedImageView>();
    view->setPathToNetworkImage(url("/plain.png"));
    // Loading begins as soon as the path is set, before any run of the loop.
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitForLoad(*view));

    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 128);
    EXPECT_EQ(view->image()->pixelHeight(), 86);
    EXPECT_EQ(view->image()->scale(), 2);
    EXPECT_EQ(view->lastPathToNetworkImage(), url("/plain.png"));
    EXPECT_EQ(view->starts, 1);
    EXPECT_EQ(view->loads, 1);
    EXPECT_EQ(delegate->started, 1);
    ASSERT_EQ(delegate->loaded.size(), 1u);
    EXPECT_EQ(delegate->loaded[0], view->image());
    // The memory cache holds the processed image under the view's key, not the downloaded one.
    EXPECT_EQ(memory->image(keyFor(*view, "/plain.png")), view->image());
}

TEST_F(NetworkImageViewTest, ASecondLoadIsAnsweredFromMemoryWithoutARequestOrAHook)
{
    auto first = makeView<HookedImageView>();
    first->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(waitForLoad(*first));

    auto second = makeView<HookedImageView>();
    second->setBorderRadius(5);
    second->setPathToNetworkImage(url("/plain.png"));

    // The memory hit is answered inside setPathToNetworkImage, so the view never enters the
    // loading state and no hook fires.
    EXPECT_FALSE(second->isLoading());
    EXPECT_EQ(second->image(), first->image()) << "the radius is not part of the key";
    EXPECT_EQ(second->starts + second->loads, 0);
    // The delegate is told of the memory hit as a load but not as a start.
    EXPECT_EQ(delegate->loaded.size(), 2u);
    EXPECT_EQ(delegate->started, 1);
    // After the loop runs, the server has still seen the picture requested only once.
    runLoopFor(0.2);
    EXPECT_EQ(hits("/plain.png"), 1);
}

TEST_F(NetworkImageViewTest, MaxAgeAndTheAnswersHeadersDecideHowLongAPictureStaysInMemory)
{
    struct Check {
        double later;
        bool held;
    };
    struct Case {
        char const* name;
        double maxAge;
        char const* path;
        std::vector<Check> checks;
    };
    // A max age of -1 keeps the picture out of both caches. A max age of 0 defers to the answer's
    // own headers, and with no header the picture is still held after ten years. A positive age
    // overrides the headers. The max-age and Expires answers are held at 59 and 119 seconds and
    // gone at 61 and 121.
    std::vector<Case> const cases {
        { "-1 keeps it out", -1, "/plain.png", { { 0, false } } },
        { "0 with max-age", 0, "/maxage.png", { { 59, true }, { 61, false } } },
        { "0 with Expires", 0, "/expires.png", { { 119, true }, { 121, false } } },
        { "0 with no header", 0, "/plain.png", { { 10 * 365 * 86400.0, true } } },
        { "30 seconds", 30, "/plain.png", { { 29, true }, { 31, false } } },
    };
    // Every case starts from the same handset clock time with both caches empty, and moves the
    // clock instead of waiting.
    double const start = handset.clock().unixTime();
    for (auto const& test : cases) {
        memory->clear();
        disk->clear(HttpDiskCache::StoragePolicy::Permanent);
        handset.clock().setUnixTime(start);
        auto view = makeView<HookedImageView>();
        view->setMaxAge(test.maxAge);
        view->setPathToNetworkImage(url(test.path));
        ASSERT_TRUE(waitForLoad(*view)) << test.name;
        EXPECT_TRUE(view->image()) << test.name << ": the picture is shown either way";
        // The disk cache stores the answer for any non-negative age and nothing for -1.
        EXPECT_EQ(disk->cachedResponse(url(test.path)).has_value(), test.maxAge >= 0) << test.name << ": the disk follows the same age";
        for (auto const& check : test.checks) {
            handset.clock().setUnixTime(start + check.later);
            EXPECT_EQ(memory->image(keyFor(*view, test.path)) != nullptr, check.held) << test.name << " after " << check.later;
        }
    }
}

TEST_F(NetworkImageViewTest, ACancelledLoadNeverReportsAndTheNextLoadWins)
{
    auto view = makeView<HookedImageView>();
    view->setSizeForDisplay(false);
    view->setPathToNetworkImage(url("/plain.png"));
    auto first = view->operation();
    view->setPathToNetworkImage("");
    EXPECT_TRUE(view->isLoading()) << "the cancelled request stays until another replaces it";
    EXPECT_EQ(view->operation(), first);
    // Half a second of the loop gives the cancelled request time to report, which it must not do.
    runLoopFor(0.5);
    EXPECT_EQ(view->starts + view->loads + view->failures, 0);
    EXPECT_EQ(delegate->started, 0);
    EXPECT_TRUE(delegate->loaded.empty());
    EXPECT_FALSE(view->image());

    // The second path replaces the first before any answer arrives, and only small.png, 100 pixels
    // wide, is shown or reported.
    view->setPathToNetworkImage(url("/plain.png"));
    view->setPathToNetworkImage(url("/small.png"));
    ASSERT_TRUE(waitForLoad(*view));
    runLoopFor(0.3);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 100) << "the first picture is never shown";
    EXPECT_EQ(view->loads, 1);
    EXPECT_EQ(delegate->loaded.size(), 1u);
}

TEST_F(NetworkImageViewTest, AFailedLoadKeepsTheShownPictureAndCachesNothing)
{
    struct Case {
        char const* path;
        HttpError::Kind kind;
    };
    std::vector<Case> const cases {
        { "/missing.png", HttpError::Kind::BadStatus },
        { "/garbage.png", HttpError::Kind::BadAnswer },
        { "/hostile.jpg", HttpError::Kind::BadAnswer },
    };
    for (auto const& test : cases) {
        // Each case starts with an empty memory cache and a fresh delegate, made before the view,
        // so the counts belong to this case alone.
        memory->clear();
        delegate = std::make_shared<shell_testing::RecordingImageDelegate>();
        auto view = makeView<HookedImageView>();
        view->setPathToNetworkImage(url("/plain.png"));
        ASSERT_TRUE(waitForLoad(*view));
        auto shown = view->image();

        // The missing path fails on its status, and the two unreadable bodies fail as bad answers.
        view->setPathToNetworkImage(url(test.path));
        ASSERT_TRUE(waitForLoad(*view)) << test.path;
        EXPECT_EQ(view->image(), shown) << test.path;
        EXPECT_EQ(view->failures, 1) << test.path;
        EXPECT_EQ(view->lastError.kind, test.kind) << test.path;
        EXPECT_EQ(view->loads, 1) << test.path;
        EXPECT_EQ(delegate->loaded.size(), 1u) << test.path;
        EXPECT_EQ(delegate->failed, 1) << test.path;
        EXPECT_FALSE(memory->image(keyFor(*view, test.path))) << test.path;
        EXPECT_FALSE(disk->cachedResponse(url(test.path))) << test.path;
    }
}

TEST_F(NetworkImageViewTest, OnlyWebAddressesAreFetched)
{
    auto view = makeView<HookedImageView>();
    view->setPathToNetworkImage("ftp://127.0.0.1/plain.png");
    // waitForLoad returns once the view has either loaded or failed; here the scheme alone fails
    // the load, and nothing is shown.
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(view->failures, 1);
    EXPECT_EQ(view->lastError.kind, HttpError::Kind::UnsupportedScheme);
    EXPECT_FALSE(view->image());
}

TEST_F(NetworkImageViewTest, ARedirectedPictureIsKeptUnderItsFinalAddress)
{
    auto view = makeView<HookedImageView>();
    view->setPathToNetworkImage(url("/redirect.png"));
    ASSERT_TRUE(waitForLoad(*view));
    ASSERT_TRUE(view->image());
    // The picture is stored under the redirect's target, so asking for the redirecting address
    // again misses memory.
    EXPECT_TRUE(memory->image(keyFor(*view, "/plain.png")));
    EXPECT_FALSE(memory->image(keyFor(*view, "/redirect.png")));

    view->setPathToNetworkImage(url("/redirect.png"));
    EXPECT_TRUE(view->isLoading()) << "the first address misses memory and asks again";
    ASSERT_TRUE(waitForLoad(*view));
}

TEST_F(NetworkImageViewTest, ANewQueryIsANewPictureNotTheOneInMemory)
{
    auto view = makeView<HookedImageView>();
    // The query is part of the key: v=2 is fetched anew, and the server counts two requests to the
    // same path.
    view->setPathToNetworkImage(url("/avatar.png?v=1"));
    ASSERT_TRUE(waitForLoad(*view));
    view->setPathToNetworkImage(url("/avatar.png?v=2"));
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(hits("/avatar.png"), 2);
    EXPECT_EQ(view->loads, 2);
}

TEST_F(NetworkImageViewTest, ALocalPathIsReadThroughTheSameRequest)
{
    auto const folder = handsetPath("/private/var/mobile/Pictures");
    ASSERT_TRUE(files::createFolder(folder));
    ASSERT_TRUE(files::writeAtomically(folder / "local.png", testing_support::coordinatePicture(80, 60)));
    auto view = makeView<HookedImageView>();
    // A path with no scheme is read from the handset through the same request type and fires the
    // same hooks.
    view->setPathToNetworkImage("/private/var/mobile/Pictures/local.png");
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_TRUE(view->image());
    EXPECT_EQ(view->starts, 1);
    EXPECT_EQ(view->loads, 1);

    view->setPathToNetworkImage("/private/var/mobile/Pictures");
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_EQ(view->failures, 1) << "a folder is no picture file";
    EXPECT_EQ(view->starts, 2);
}

TEST_F(NetworkImageViewTest, EachLoadEntryAsksForItsDisplaySizeModeAndCrop)
{
    // Records each started request, so each case can inspect the request the view built.
    auto recording = std::make_shared<RecordingTransport>();
    struct Case {
        char const* name;
        Rect frame;
        bool sizeForDisplay;
        std::function<void(LMNetworkImageView&)> load;
        Size size;
        ContentMode mode;
        Rect crop;
        char const* keyEnd;
    };
    // The address holds a space and an already escaped %41; the request URL escapes the space and
    // leaves %41 as it is.
    std::string const address = "http://example.test/a b/%41.png";
    // Each key ends with the display size, then the content mode's number and the scale options: 2
    // for aspect fill, 1 for aspect fit and 4 for centre in these cases. A given size or mode
    // overrides the frame's. Without sizing for display, the request has a zero size and
    // ScaleToFill, and the key ends in the bare URL.
    std::vector<Case> const cases {
        { "frame size and mode", { 0, 0, 64, 43 }, true, [&](auto& view) { view.setPathToNetworkImage(address); }, { 64, 43 }, ContentMode::ScaleAspectFill, {}, "{64, 43}{2,0}" },
        { "empty frame", {}, true, [&](auto& view) { view.setPathToNetworkImage(address); }, { 0, 0 }, ContentMode::ScaleAspectFill, {}, "{0, 0}{2,0}" },
        { "given size", { 0, 0, 64, 43 }, true, [&](auto& view) { view.setPathToNetworkImage(address, Size { 64.5, 43 }); }, { 64.5, 43 }, ContentMode::ScaleAspectFill, {}, "{64.5, 43}{2,0}" },
        { "given size and mode", {}, true, [&](auto& view) { view.setPathToNetworkImage(address, Size { 10, 20 }, ContentMode::Center); }, { 10, 20 }, ContentMode::Center, {}, "{10, 20}{4,0}" },
        { "given mode", { 0, 0, 30, 30 }, true, [&](auto& view) { view.setPathToNetworkImage(address, ContentMode::ScaleAspectFit); }, { 30, 30 }, ContentMode::ScaleAspectFit, {}, "{30, 30}{1,0}" },
        { "crop", { 0, 0, 30, 30 }, true, [&](auto& view) { view.setPathToNetworkImage(address, Rect { 0.5, 0, 0.5, 1 }); }, { 30, 30 }, ContentMode::ScaleAspectFill, { 0.5, 0, 0.5, 1 }, "{30, 30}{2,0}" },
        { "not sized for display", { 0, 0, 64, 43 }, false, [&](auto& view) { view.setPathToNetworkImage(address); }, { 0, 0 }, ContentMode::ScaleToFill, {}, "%41.png" },
    };
    for (auto const& test : cases) {
        auto view = makeView<HookedImageView>(test.frame);
        view->setNetworkOperationQueue(recording);
        view->setSizeForDisplay(test.sizeForDisplay);
        view->setBorderRadius(3);
        test.load(*view);
        auto request = view->operation();
        ASSERT_TRUE(request) << test.name;
        EXPECT_EQ(request->url(), "http://example.test/a%20b/%41.png") << test.name << ": escaped once";
        EXPECT_EQ(request->imageDisplaySize, test.size) << test.name;
        EXPECT_EQ(request->imageContentMode, test.mode) << test.name;
        EXPECT_EQ(request->imageCropRect, test.crop) << test.name;
        EXPECT_EQ(request->borderRadius, 3) << test.name;
        EXPECT_FALSE(request->persistentConnection) << test.name;
        // A copy must keep the URL and every display setting, the radius included.
        auto const copy = request->copy();
        EXPECT_EQ(copy->url(), request->url()) << test.name;
        EXPECT_EQ(copy->imageDisplaySize, request->imageDisplaySize) << test.name;
        EXPECT_EQ(copy->imageContentMode, request->imageContentMode) << test.name;
        EXPECT_EQ(copy->imageCropRect, request->imageCropRect) << test.name;
        EXPECT_EQ(copy->borderRadius, 3) << test.name;
        // The key is built with scale options 0, so the second number in each expected ending is
        // 0.
        std::string const key = view->cacheKeyForURL(request->url(), test.size, test.mode, 0);
        EXPECT_TRUE(key.ends_with(test.keyEnd)) << test.name << ": " << key;
    }
    ASSERT_FALSE(recording->started().empty());
    // By default, requests are cached on disk permanently; a disk lifetime of 0 makes them
    // session-only.
    EXPECT_EQ(recording->started().back()->cacheStoragePolicy(), HttpDiskCache::StoragePolicy::Permanent);

    auto view = makeView<HookedImageView>();
    view->setNetworkOperationQueue(recording);
    view->setDiskCacheLifetime(0);
    // The memory prefix goes in front of the URL in every key, as the last check shows with
    // options 2.
    view->setMemoryCachePrefix("builder:");
    view->setPathToNetworkImage(address);
    EXPECT_EQ(recording->started().back()->cacheStoragePolicy(), HttpDiskCache::StoragePolicy::Session);
    EXPECT_EQ(view->cacheKeyForURL("http://x/a.png", { 64, 43 }, ContentMode::ScaleAspectFill, 2), "builder:http://x/a.png{64, 43}{2,2}");
}

TEST_F(NetworkImageViewTest, ReuseShowsTheInitialImageAndTheInitialImageCanChange)
{
    auto placeholder = Image::blank(4, 4);
    auto other = Image::blank(5, 5);
    // This view is built by hand rather than by makeView, so its queue, memory cache and frame are
    // set before it loads.
    auto view = std::make_shared<LMNetworkImageView>(placeholder);
    EXPECT_EQ(view->image(), placeholder);
    view->setInitialImage(other);
    EXPECT_EQ(view->image(), other) << "the view showed the old initial image";

    view->setNetworkOperationQueue(client);
    view->setImageMemoryCache(memory);
    view->setFrame({ 0, 0, 64, 43 });
    view->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(waitForLoad(*view));
    // Changing the initial image after a load leaves the loaded picture shown; prepareForReuse
    // then shows the current initial image.
    view->setInitialImage(placeholder);
    EXPECT_NE(view->image(), placeholder) << "a loaded picture stays";
    view->prepareForReuse();
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(NetworkImageViewTest, AViewThatGoesAwayWhileLoadingHearsNothing)
{
    auto view = makeView<HookedImageView>();
    view->setPathToNetworkImage(url("/plain.png"));
    auto request = view->operation();
    // Releasing the view while its request runs cancels the request, and no delegate call follows.
    view.reset();
    runLoopFor(0.5);
    EXPECT_TRUE(request->isCancelled());
    EXPECT_EQ(delegate->started, 0);
    EXPECT_TRUE(delegate->loaded.empty());
}

// A picture made to cost minutes and gigabytes costs no more than the size
// it declares, off the main loop and off the client's thread: the pictures
// asked for with it all arrive.
TEST_F(NetworkImageViewTest, AHostilePictureHoldsUpNoOtherPicture)
{
    auto bomb = makeView<HookedImageView>();
    auto hostile = makeView<HookedImageView>();
    auto plain = makeView<HookedImageView>();
    // All three loads start before any wait, and each must finish with its own outcome: the
    // oversized picture loads, the hostile one fails and the plain one loads.
    bomb->setPathToNetworkImage(url("/bomb.png"));
    hostile->setPathToNetworkImage(url("/hostile.jpg"));
    plain->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(waitForLoad(*bomb));
    ASSERT_TRUE(waitForLoad(*hostile));
    ASSERT_TRUE(waitForLoad(*plain));
    EXPECT_EQ(bomb->loads, 1);
    EXPECT_EQ(hostile->failures, 1);
    EXPECT_EQ(plain->loads, 1);
}
