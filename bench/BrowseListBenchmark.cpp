// One frame of Home's Featured list (the list's table: 20 themes, their
// thumbnails loaded; the answer has no adverts, so no adverts' row shows) at
// the scale a 1366 x 768 screen gives the window, 768 / 568 pixels a point,
// beside the floor for the same picture: a bare cairo and pango loop that
// draws what a person sees of the rows the list shows (those on screen, not
// all 20) where it shows them, on a surface of the table's size, with its
// pictures scaled to their size on screen once and its texts laid out once
// before the frames, as ours are kept from frame to frame. The two draw in
// turns over 200 frames; the median and the 95th percentile of both, and
// their ratio, are printed.
#include "BenchmarkMain.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/RecordReading.h"
#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/app/StdTabBarController.h"
#include "Classes/shell/SwipableCell.h"
#include "Classes/store/BrowseViewController.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TestPictures.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 200;
constexpr int kThemes = 20;
// The handset's screen is a scale 2 one; the window draws it at this scale.
constexpr double kScreenScale = 2;
constexpr double kScale = 768.0 / 568.0;
constexpr double kRatioGoal = 1.3;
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
    DataSource::sharedDataSource().setTransportForTesting([](auto const&) {});
    shown.window = std::make_shared<platform::Window>(platform::Screen::bounds());
    shown.tabs = std::make_shared<StdTabBarController>();
    app->setWindow(shown.window);
    app->setTabBarController(shown.tabs);
    shown.window->setRootViewController(shown.tabs);
    shown.window->makeKeyAndVisible();
    shown.home = std::dynamic_pointer_cast<BrowseViewController>(shown.tabs->tab2()->viewControllers().front());
    shown.home->didGetBrowseFeatured(*answers::featuredThemes(featuredAnswer()));
    for (auto const& cell : shown.home->infoTableView()->visibleCells()) {
        if (auto row = std::dynamic_pointer_cast<SwipableCell>(cell))
            row->themeImageView()->setImage(thumbnail);
    }
    return shown;
}

// A picture scaled once to `width` x `height` points at the window's scale.
cairo_surface_t* scaledOnce(cairo_surface_t* picture, double width, double height)
{
    int const pixelWidth = int(std::lround(width * kScale));
    int const pixelHeight = int(std::lround(height * kScale));
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_t* context = cairo_create(scaled);
    cairo_scale(context, double(pixelWidth) / cairo_image_surface_get_width(picture), double(pixelHeight) / cairo_image_surface_get_height(picture));
    cairo_set_source_surface(context, picture, 0, 0);
    cairo_paint(context);
    cairo_destroy(context);
    return scaled;
}

cairo_surface_t* bundlePicture(char const* name)
{
    std::string const file = std::string(QV_BUNDLE_DIR) + "/" + name + "@2x.png";
    return cairo_image_surface_create_from_png(file.c_str());
}

// The floor: what a person sees of the rows on screen (the row's picture,
// the thumbnail on black in its frame, the name over its shadow, the date
// and maker, the chevron), nothing else, drawn directly; what can be made
// once (pictures at their size on screen, texts laid out) is made before
// the frames.
class BareList {
public:
    BareList(platform::Size size, double firstRowTop, cairo_surface_t* thumbnail)
        : m_size(size)
        , m_firstRowTop(firstRowTop)
    {
        m_pictures.push_back({ scaledOnce(bundlePicture("cellBack"), 320, 60), 0, 0 });
        m_pictures.push_back({ scaledOnce(thumbnail, 64, 43), 10, 8 });
        m_pictures.push_back({ scaledOnce(bundlePicture("thumbnailLong"), 70, 49), 7, 5 });
        m_pictures.push_back({ scaledOnce(bundlePicture("chevron"), 25, 25), 285, 17 });

        cairo_surface_t* measuring = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* context = cairo_create(measuring);
        cairo_scale(context, kScale, kScale);
        PangoFontDescription* nameFont = pango_font_description_from_string("Nimbus Sans Bold 18px");
        PangoFontDescription* dateFont = pango_font_description_from_string("Nimbus Sans 12px");
        for (int index = 0; index < rowsOnScreen(); ++index) {
            m_names.push_back(laidOut(context, nameFont, "Featured Theme " + std::to_string(index + 1), 205));
            m_dates.push_back(laidOut(context, dateFont, "Nov 14, 2023 by maker", 220));
        }
        pango_font_description_free(nameFont);
        pango_font_description_free(dateFont);
        cairo_destroy(context);
        cairo_surface_destroy(measuring);
    }
    ~BareList()
    {
        for (auto* layout : m_names)
            g_object_unref(layout);
        for (auto* layout : m_dates)
            g_object_unref(layout);
        for (auto const& picture : m_pictures)
            cairo_surface_destroy(picture.surface);
    }

    int rowsOnScreen() const { return std::min(kThemes, int(std::ceil((m_size.height - m_firstRowTop) / 60))); }

    void frame()
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(m_size.width * kScale), int(m_size.height * kScale));
        cairo_t* context = cairo_create(surface);
        for (int index = 0; index < int(m_names.size()); ++index) {
            double const top = m_firstRowTop + 60 * index;
            for (auto const& picture : m_pictures) {
                double const x = std::round(picture.x * kScale);
                double const y = std::round((top + picture.y) * kScale);
                if (picture.x == 10) {
                    cairo_set_source_rgb(context, 0, 0, 0);
                    cairo_rectangle(context, x, y, cairo_image_surface_get_width(picture.surface), cairo_image_surface_get_height(picture.surface));
                    cairo_fill(context);
                }
                cairo_set_source_surface(context, picture.surface, x, y);
                cairo_rectangle(context, x, y, cairo_image_surface_get_width(picture.surface), cairo_image_surface_get_height(picture.surface));
                cairo_fill(context);
            }
            cairo_save(context);
            cairo_scale(context, kScale, kScale);
            cairo_move_to(context, 88, top + 10);
            cairo_set_source_rgba(context, 0, 0, 0, 0.9);
            pango_cairo_show_layout(context, m_names[std::size_t(index)]);
            cairo_move_to(context, 88, top + 9);
            cairo_set_source_rgb(context, 0.67, 0.67, 0.67);
            pango_cairo_show_layout(context, m_names[std::size_t(index)]);
            cairo_move_to(context, 88, top + 30);
            cairo_set_source_rgb(context, 1, 1, 1);
            pango_cairo_show_layout(context, m_dates[std::size_t(index)]);
            cairo_restore(context);
        }
        cairo_destroy(context);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }

private:
    struct Picture {
        cairo_surface_t* surface;
        double x;
        double y;
    };

    static PangoLayout* laidOut(cairo_t* context, PangoFontDescription* font, std::string const& text, double width)
    {
        PangoLayout* layout = pango_cairo_create_layout(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_get_extents(layout, nullptr, nullptr);
        return layout;
    }

    platform::Size m_size;
    double m_firstRowTop;
    std::vector<Picture> m_pictures;
    std::vector<PangoLayout*> m_names;
    std::vector<PangoLayout*> m_dates;
};

}

int main()
{
    auto settings = platform::Settings::shared();
    settings.screenScale = kScreenScale;
#ifdef QV_BUNDLE_DIR
    settings.bundlePath = QV_BUNDLE_DIR;
#endif
    platform::Settings::install(settings);

    auto const thumbnailBytes = testing_support::coordinatePicture(128, 86);
    auto thumbnail = platform::Image::decode(thumbnailBytes, kScreenScale);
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
    BareList bare(size, firstRowTop, plain);
    auto const result = compareSideBySide(
        kFrames, [&] { return secondsSince([&] { platform::Renderer::render(list, kScale); }); }, [&] { return secondsSince([&] { bare.frame(); }); });
    cairo_surface_destroy(plain);

    double const ours95 = percentile(result.ours, 0.95);
    double const floor95 = percentile(result.floor, 0.95);
    std::printf("Featured list frame (%d frames at scale %.2f, %d rows on screen): median %.3f ms, 95th percentile %.3f ms; bare loop: median %.3f ms, 95th percentile %.3f ms\n",
        kFrames, kScale, bare.rowsOnScreen(), result.oursMedian() * 1e3, ours95 * 1e3, result.floorMedian() * 1e3, floor95 * 1e3);
    reportRow({ "Featured list frame at scale 1.35, the rows on screen (median of " + std::to_string(kFrames) + ")", milliseconds(result.oursMedian()),
        milliseconds(result.floorMedian()) + " (pictures scaled once)", fixed(result.ratio()), "at most " + fixed(kRatioGoal), result.ratio() <= kRatioGoal });

    shown = {};
    QuorvalentAppDelegate::setSharedDelegate(nullptr);
    platform::Window::resetForTesting();
    return 0;
}
