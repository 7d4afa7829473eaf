// One frame of Home's Featured list (the list's table: 20 themes, their
// thumbnails loaded; the answer has no adverts, so no adverts' row shows) at
// screen scale 2, beside the floor for the same picture: a bare cairo and
// pango loop that draws the 20 names and 20 thumbnails where the list shows
// them, on a surface of the table's size. The floor leaves out what else a
// person sees in each row (the date and maker, the name's shadow, the row's
// background, the thumbnail's frame and the chevron). The two draw in turns
// over 200 frames; the median and the 95th percentile of both, and their
// ratio, are printed.
#include "BenchmarkMain.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/QuorvalentAppDelegate.h"
#include "Classes/shell/StdTabBarController.h"
#include "Classes/shell/SwipableCell.h"
#include "Classes/store/BrowseViewController.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TestPictures.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 200;
constexpr int kThemes = 20;
constexpr double kScale = 2;
constexpr double kMedianGoalMilliseconds = 4;
constexpr double kRatioGoal = 1.5;
// The themes follow the adverts' section.
constexpr int kThemesSection = 1;

platform::Json featuredAnswer()
{
    platform::Json themes = platform::Json::array();
    for (int id = 1; id <= kThemes; ++id) {
        themes.push_back({ { "id", std::to_string(id) }, { "name", "Featured Theme " + std::to_string(id) }, { "thumb", "" },
            { "created", "1700000000" }, { "creator", { { "username", "maker" } } }, { "ilike", "2" } });
    }
    return { { "result", { { "themes", themes }, { "page", "1" }, { "more", "0" } } } };
}

// Home in its window, the Featured list shown with every row's thumbnail.
struct Home {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<StdTabBarController> tabs;
    std::shared_ptr<BrowseViewController> home;
};

Home showHome(std::shared_ptr<platform::Image> const& thumbnail)
{
    Home shown;
    auto app = std::make_shared<QuorvalentAppDelegate>();
    QuorvalentAppDelegate::setSharedDelegate(app);
    // Nothing is sent: the list is handed to the screen below.
    DataSource::sharedDataSource().setTransportForTesting([](auto const&) { });
    shown.window = std::make_shared<platform::Window>(platform::Screen::bounds());
    shown.tabs = std::make_shared<StdTabBarController>();
    app->setWindow(shown.window);
    app->setTabBarController(shown.tabs);
    shown.window->setRootViewController(shown.tabs);
    shown.window->makeKeyAndVisible();
    shown.home = std::dynamic_pointer_cast<BrowseViewController>(shown.tabs->tab2()->viewControllers().front());
    shown.home->didGetBrowseFeatured(featuredAnswer());
    for (auto const& cell : shown.home->infoTableView()->visibleCells()) {
        if (auto row = std::dynamic_pointer_cast<SwipableCell>(cell))
            row->themeImageView()->setImage(thumbnail);
    }
    return shown;
}

// The floor: the same names and thumbnails, nothing else, drawn directly.
void bareFrame(platform::Size size, double firstRowTop, cairo_surface_t* thumbnail, int thumbnailWidth, int thumbnailHeight)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * kScale), int(size.height * kScale));
    cairo_t* context = cairo_create(surface);
    cairo_scale(context, kScale, kScale);
    PangoLayout* layout = pango_cairo_create_layout(context);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold 18px");
    pango_layout_set_font_description(layout, font);
    for (int index = 0; index < kThemes; ++index) {
        double const top = firstRowTop + 60 * index;
        cairo_save(context);
        cairo_translate(context, 10, top + 8);
        cairo_scale(context, 64.0 / thumbnailWidth, 43.0 / thumbnailHeight);
        cairo_set_source_surface(context, thumbnail, 0, 0);
        cairo_paint(context);
        cairo_restore(context);
        std::string const name = "Featured Theme " + std::to_string(index + 1);
        pango_layout_set_text(layout, name.c_str(), -1);
        cairo_move_to(context, 88, top + 9);
        cairo_set_source_rgb(context, 0.67, 0.67, 0.67);
        pango_cairo_show_layout(context, layout);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(context);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

}

int main()
{
    auto settings = platform::Settings::shared();
    settings.screenScale = kScale;
#ifdef QV_BUNDLE_DIR
    settings.bundlePath = QV_BUNDLE_DIR;
#endif
    platform::Settings::install(settings);

    auto const thumbnailBytes = testing_support::coordinatePicture(128, 86);
    auto thumbnail = platform::Image::decode(thumbnailBytes, kScale);
    auto shown = showHome(thumbnail);
    auto& list = *shown.home->infoTableView();

    auto bareThumbnail = platform::Image::decode(thumbnailBytes);
    // Opaque, as cairo's own PNG reader would hold it.
    cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bareThumbnail->pixelWidth(), bareThumbnail->pixelHeight());
    for (int y = 0; y < bareThumbnail->pixelHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(plain) + std::size_t(y) * std::size_t(cairo_image_surface_get_stride(plain)));
        for (int x = 0; x < bareThumbnail->pixelWidth(); ++x) {
            auto pixel = bareThumbnail->pixelAt(x, y);
            row[x] = (std::uint32_t(pixel.alpha) << 24) | (std::uint32_t(pixel.red) << 16) | (std::uint32_t(pixel.green) << 8) | pixel.blue;
        }
    }
    cairo_surface_mark_dirty(plain);
    platform::Size const size = list.bounds().size;
    double const firstRowTop = list.rectForRowAtIndexPath(platform::IndexPath::forRow(0, kThemesSection)).y();
    auto const result = compareSideBySide(
        kFrames, [&] { return secondsSince([&] { platform::Renderer::render(list, kScale); }); },
        [&] { return secondsSince([&] { bareFrame(size, firstRowTop, plain, bareThumbnail->pixelWidth(), bareThumbnail->pixelHeight()); }); });
    cairo_surface_destroy(plain);

    double const ours95 = percentile(result.ours, 0.95);
    double const floor95 = percentile(result.floor, 0.95);
    std::printf("Featured list frame (%d frames at scale %.0f): median %.3f ms, 95th percentile %.3f ms; bare loop: median %.3f ms, 95th percentile %.3f ms\n",
        kFrames, kScale, result.oursMedian() * 1e3, ours95 * 1e3, result.floorMedian() * 1e3, floor95 * 1e3);
    reportRow({ "Featured list frame, 20 rows at scale 2 (median)", milliseconds(result.oursMedian()), milliseconds(result.floorMedian()),
        fixed(result.ratio()), "under " + fixed(kMedianGoalMilliseconds, 0) + " ms, at most " + fixed(kRatioGoal),
        result.oursMedian() * 1e3 < kMedianGoalMilliseconds && result.ratio() <= kRatioGoal });

    shown = {};
    QuorvalentAppDelegate::setSharedDelegate(nullptr);
    platform::Window::resetForTesting();
    return 0;
}
