// startup_floor: the floor of the start-up benchmarks, the same visible work
// as the app's first screen done with the libraries alone.
//
//   startup_floor --shot FILE SETTINGS USER_ID TOKEN BUNDLE
//   startup_floor --window SETTINGS USER_ID TOKEN BUNDLE
//   startup_floor --scroll FRAMES NOTCHES SETTINGS USER_ID TOKEN BUNDLE
//
// It sets fonts up on pango's thread at once (as the app does), signs in
// with the stored session and asks for the first page of featured themes as
// the app does (the same two signed posts, libcurl, a new connection each,
// as the app makes them), fetches the thumbnails of the adverts and of the
// rows the app's first frame lays out (libcurl, all at once, new
// connections), decodes them and the bundle pictures Home's first frame
// draws (libpng, libjpeg), and draws the screen: the bars with their
// pictures and titles, the two adverts and the rows (the row's picture, the
// thumbnail in its frame, the name over its shadow, the date and maker, the
// chevron) with cairo and pango. With --shot it writes the frame as a PNG
// at scale 2, as the app writes its shots, and says "shot-time T"; with
// --window it opens an SDL window of the size the app takes on this
// display, draws straight into its pixels, shows it and says "shown T". T
// is the moment the work was done, in seconds on the system's monotonic
// clock, which the benchmark also reads. With --scroll it then draws and
// shows FRAMES frames of the list scrolled by a wheel's notch each, the list's area alone (the
// page's rows repeating past its end), the floor of the app's wheel
// scrolling, and says what a frame cost.
#include "SignedPost.h"

#include <SDL.h>
#include <cairo.h>
#include <curl/curl.h>
#include <jpeglib.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 568;
constexpr double kShotScale = 2;
// The app's page of featured themes.
constexpr char const* kPageSize = "20";
// Home's first frame: the list starts below the bars and the adverts' row
// and runs to the tab bar; rows are 60 points high. The app lays out (and
// so asks for the thumbnails of) the rows showing and two beyond: with the
// adverts' two, nine pictures.
constexpr double kListAreaTop = 108;
constexpr double kListTop = 223;
constexpr double kListBottom = kHeight - 49;
constexpr double kRowHeight = 60;
constexpr int kRowsBeyond = 2;

// The bundle pictures Home's first frame draws, by the name the bundle has
// them under (at scale 2): the app decodes a bundle picture when it is
// first drawn, and these are the ones its first frame decodes.
constexpr char const* kBundlePictures[] = {
    "background-568h",
    "navBar",
    "navBarMiniLogo",
    "navBarButton",
    "navBarAvatar",
    "navBarAvatarOverlay",
    "segmentedControl",
    "segmentedControlButton",
    "segmentedControlButtonPressed",
    "segmentedControlDivider",
    "search",
    "browseFeaturedThumbs",
    "thumbnailLong",
    "cellBack",
    "chevron",
    "profileSeparator",
    "TabBar_Background",
    "TabBar_SelectedBG",
    "TabBar_HomeSelected",
    "TabBar_Transfer",
    "TabBar_Build",
};

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string readFile(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Every address fetched at once, each on a new connection.
std::vector<std::string> fetchAll(std::vector<std::string> const& addresses)
{
    std::vector<std::string> bodies(addresses.size());
    curl_slist* headers = curl_slist_append(nullptr, "Connection: close");
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> easies;
    for (std::size_t index = 0; index < addresses.size(); ++index) {
        easies.push_back(freshRequest(addresses[index], &bodies[index], headers));
        curl_multi_add_handle(multi, easies.back());
    }
    for (int running = 1; running > 0;) {
        curl_multi_perform(multi, &running);
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (CURL* easy : easies) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return bodies;
}

// Cairo's pixels: premultiplied, in native 32-bit words.
cairo_surface_t* decodePNG(std::string const& bytes)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return nullptr;
    image.format = PNG_FORMAT_BGRA;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image.width), int(image.height));
    auto* pixels = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    if (!png_image_finish_read(&image, nullptr, pixels, stride, nullptr)) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (image.format & PNG_FORMAT_FLAG_ALPHA) {
        for (unsigned y = 0; y < image.height; ++y) {
            auto* row = pixels + std::size_t(y) * std::size_t(stride);
            for (unsigned x = 0; x < image.width; ++x) {
                unsigned const alpha = row[4 * x + 3];
                if (alpha == 255)
                    continue;
                for (int channel = 0; channel < 3; ++channel)
                    row[4 * x + channel] = static_cast<unsigned char>((row[4 * x + channel] * alpha + 127) / 255);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* decodeJPEG(std::string const& bytes)
{
    jpeg_decompress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width), int(info.output_height));
    auto* pixels = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + std::size_t(info.output_scanline) * std::size_t(stride);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* decode(std::string const& bytes)
{
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
        return decodeJPEG(bytes);
    return decodePNG(bytes);
}

struct Row {
    std::string name;
    std::string dateAndMaker;
    cairo_surface_t* thumbnail { nullptr };
};

struct Screen {
    std::map<std::string, cairo_surface_t*> bundle;
    std::vector<Row> rows;
    std::vector<std::pair<std::string, cairo_surface_t*>> adverts;
};

// What a frame can reuse from the one before, as the app keeps it between
// frames: each picture scaled once to the pixels it covers, each text laid
// out once. The first frame makes them all; a single frame makes none, as
// keeping them would only cost it more.
bool keepBetweenFrames = false;

struct ScaledKey {
    cairo_surface_t* picture;
    int width;
    int height;
    bool operator<(ScaledKey const& other) const { return std::tie(picture, width, height) < std::tie(other.picture, other.width, other.height); }
};
std::map<ScaledKey, cairo_surface_t*>& scaledPictures()
{
    static std::map<ScaledKey, cairo_surface_t*> pictures;
    return pictures;
}
std::map<std::tuple<std::string, PangoFontDescription*, int>, PangoLayout*>& laidOutTexts()
{
    static std::map<std::tuple<std::string, PangoFontDescription*, int>, PangoLayout*> texts;
    return texts;
}

void drawPicture(cairo_t* context, cairo_surface_t* picture, double x, double y, double width, double height)
{
    if (!picture)
        return;
    if (!keepBetweenFrames) {
        cairo_save(context);
        cairo_translate(context, x, y);
        cairo_scale(context, width / cairo_image_surface_get_width(picture), height / cairo_image_surface_get_height(picture));
        cairo_set_source_surface(context, picture, 0, 0);
        cairo_paint(context);
        cairo_restore(context);
        return;
    }
    // The pixels the picture covers on the target.
    double scale = 1;
    double ignored = 0;
    cairo_user_to_device_distance(context, &scale, &ignored);
    int const pixelWidth = std::max(1, int(std::lround(width * scale)));
    int const pixelHeight = std::max(1, int(std::lround(height * scale)));
    auto& scaled = scaledPictures()[{ picture, pixelWidth, pixelHeight }];
    if (!scaled) {
        scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
        cairo_t* drawing = cairo_create(scaled);
        cairo_scale(drawing, double(pixelWidth) / cairo_image_surface_get_width(picture), double(pixelHeight) / cairo_image_surface_get_height(picture));
        cairo_set_source_surface(drawing, picture, 0, 0);
        cairo_paint(drawing);
        cairo_destroy(drawing);
    }
    cairo_save(context);
    cairo_translate(context, x, y);
    cairo_scale(context, 1 / scale, 1 / scale);
    cairo_set_source_surface(context, scaled, 0, 0);
    cairo_paint(context);
    cairo_restore(context);
}

void drawText(cairo_t* context, PangoLayout* single, PangoFontDescription* font, std::string const& text, double x, double y, double width)
{
    auto& layout = keepBetweenFrames ? laidOutTexts()[{ text, font, int(width) }] : single;
    if (!keepBetweenFrames) {
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_text(layout, text.c_str(), -1);
    } else if (!layout) {
        layout = pango_cairo_create_layout(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_text(layout, text.c_str(), -1);
    }
    cairo_move_to(context, x, y);
    pango_cairo_show_layout(context, layout);
}

// The list's area between the bars, in points: all a scrolled frame changes.
struct PointRect {
    double x, y, width, height;
};
constexpr PointRect kListArea { 0, kListAreaTop, kWidth, kListBottom - kListAreaTop };

// The screen in points, on `cairo`'s target at `scale` pixels a point, its
// list scrolled down by `offset` points; with `listOnly`, only the list's
// area (the background behind it and its rows), as a window redraws the
// list alone when it scrolls.
void drawScreen(cairo_t* context, double scale, Screen const& screen, double offset = 0, bool listOnly = false)
{
    cairo_save(context);
    cairo_scale(context, scale, scale);
    if (listOnly) {
        cairo_rectangle(context, kListArea.x, kListArea.y, kListArea.width, kListArea.height);
        cairo_clip(context);
    }
    auto const picture = [&](char const* name) {
        auto found = screen.bundle.find(name);
        return found == screen.bundle.end() ? nullptr : found->second;
    };
    cairo_set_source_rgb(context, 0.13, 0.14, 0.16);
    cairo_paint(context);
    drawPicture(context, picture("background-568h"), 0, 0, kWidth, kHeight);
    PangoLayout* layout = pango_cairo_create_layout(context);
    static PangoFontDescription* const title = pango_font_description_from_string("Nimbus Sans Bold 16px");
    static PangoFontDescription* const name = pango_font_description_from_string("Nimbus Sans Bold 18px");
    static PangoFontDescription* const small = pango_font_description_from_string("Nimbus Sans 12px");
    static PangoFontDescription* const tiny = pango_font_description_from_string("Nimbus Sans Bold 10px");

    // The list between the bars: the adverts' row, then the themes' rows.
    cairo_save(context);
    cairo_rectangle(context, kListArea.x, kListArea.y, kListArea.width, kListArea.height);
    cairo_clip(context);
    cairo_translate(context, 0, -offset);
    for (std::size_t index = 0; index < screen.adverts.size(); ++index) {
        double const left = 22 + 151.0 * double(index);
        drawPicture(context, screen.adverts[index].second, left, 124, 124, 83);
        drawPicture(context, picture("browseFeaturedThumbs"), left - 2, 122, 128, 87);
        cairo_set_source_rgb(context, 1, 1, 1);
        drawText(context, layout, title, screen.adverts[index].first, left + 8, 184, 110);
    }
    // Rows past the page's end repeat it: a long list scrolled.
    std::size_t const shown = screen.rows.size();
    std::size_t const first = std::size_t(std::max(0.0, std::floor((kListAreaTop + offset - kListTop) / kRowHeight)));
    for (std::size_t index = first; shown > 0 && (offset > 0 || index < shown); ++index) {
        double const top = kListTop + kRowHeight * double(index);
        if (top >= kListBottom + offset)
            break;
        auto const& row = screen.rows[index % shown];
        drawPicture(context, picture("cellBack"), 0, top, kWidth, kRowHeight);
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_rectangle(context, 10, top + 8, 64, 43);
        cairo_fill(context);
        drawPicture(context, row.thumbnail, 10, top + 8, 64, 43);
        drawPicture(context, picture("thumbnailLong"), 7, top + 5, 70, 49);
        drawPicture(context, picture("chevron"), 285, top + 17, 25, 25);
        cairo_set_source_rgba(context, 0, 0, 0, 0.9);
        drawText(context, layout, name, row.name, 88, top + 10, 205);
        cairo_set_source_rgb(context, 0.67, 0.67, 0.67);
        drawText(context, layout, name, row.name, 88, top + 9, 205);
        cairo_set_source_rgb(context, 1, 1, 1);
        drawText(context, layout, small, row.dateAndMaker, 88, top + 30, 220);
    }
    cairo_restore(context);
    if (listOnly) {
        g_object_unref(layout);
        cairo_restore(context);
        return;
    }

    // The bars, with every bundle picture of the frame where they hold them
    // (those not placed by name fill the bars' background).
    double x = 0;
    for (auto const& [pictureName, bundlePicture] : screen.bundle) {
        double const width = cairo_image_surface_get_width(bundlePicture) / 2.0;
        double const height = cairo_image_surface_get_height(bundlePicture) / 2.0;
        drawPicture(context, bundlePicture, std::fmod(x, kWidth), 20, width, std::min(height, 88.0));
        x += width;
    }
    drawPicture(context, picture("navBar"), 0, 20, kWidth, 44);
    drawPicture(context, picture("navBarMiniLogo"), 147, 29, 26, 26);
    drawPicture(context, picture("segmentedControl"), 0, 64, kWidth, 44);
    drawPicture(context, picture("TabBar_Background"), 0, kListBottom, kWidth, 49);
    cairo_set_source_rgb(context, 1, 1, 1);
    drawText(context, layout, title, "9:41 AM", 128, 2, 80);
    drawText(context, layout, title, "Build", 266, 32, 50);
    char const* segments[] = { "Featured", "Popular", "Categories" };
    for (int index = 0; index < 3; ++index)
        drawText(context, layout, title, segments[index], 14 + 86.0 * index, 76, 80);
    char const* tabs[] = { "My Themes", "Browse", "Transfers" };
    char const* tabPictures[] = { "TabBar_Build", "TabBar_HomeSelected", "TabBar_Transfer" };
    for (int index = 0; index < 3; ++index) {
        drawPicture(context, picture(tabPictures[index]), 40 + 107.0 * index, kListBottom + 4, 30, 30);
        cairo_set_source_rgb(context, 0.8, 0.8, 0.8);
        drawText(context, layout, tiny, tabs[index], 26 + 107.0 * index, kListBottom + 36, 60);
    }
    g_object_unref(layout);
    cairo_restore(context);
}

void drawScreen(cairo_surface_t* surface, double scale, Screen const& screen, double offset = 0)
{
    cairo_t* context = cairo_create(surface);
    drawScreen(context, scale, screen, offset);
    cairo_destroy(context);
    cairo_surface_flush(surface);
}

std::string text(nlohmann::json const& object, char const* key)
{
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Signs in, lists the featured themes, fetches and decodes what the first
// frame shows; false when any of it failed.
bool prepare(int argc, char** argv, int first, Screen& screen, int rowsWanted = 0)
{
    if (argc != first + 4)
        return false;
    auto const settings = nlohmann::json::parse(readFile(argv[first]), nullptr, false);
    if (!settings.is_object())
        return false;
    Service const service { text(settings, "api_base_url"), text(settings, "client_key"), text(settings, "signing_secret") };
    std::string const userID = argv[first + 1];
    std::string const token = argv[first + 2];
    std::string const bundle = argv[first + 3];

    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto const signIn = post(service, { { "action", "login" }, { "u", userID }, { "t", token } });
    auto const session = signIn.is_object() ? text(signIn, "success") : std::string();
    if (session.empty())
        return false;
    auto const featured = post(service, { { "action", "charts.featured" }, { "start", "1" }, { "max", kPageSize }, { "t", session } });
    if (!featured.is_object() || !featured.contains("result"))
        return false;
    auto const& result = featured["result"];
    std::vector<std::string> addresses;
    std::vector<std::string> advertNames;
    // The adverts stand beside the page's result, not inside it, in the
    // service's answer, and the app reads them there.
    if (featured.contains("adverts") && featured["adverts"].is_array()) {
        for (auto const& advert : featured["adverts"]) {
            addresses.push_back(text(advert, "image").empty() ? text(advert, "thumb") : text(advert, "image"));
            advertNames.push_back(text(advert, "name"));
        }
    }
    std::size_t const advertCount = addresses.size();
    int const rowsLaidOut = rowsWanted > 0 ? rowsWanted : int(std::ceil((kListBottom - kListTop) / kRowHeight)) + kRowsBeyond;
    for (auto const& theme : result["themes"]) {
        if (int(screen.rows.size()) == rowsLaidOut)
            break;
        std::string maker;
        if (theme.contains("creator") && theme["creator"].is_object())
            maker = text(theme["creator"], "username");
        screen.rows.push_back({ text(theme, "name"), text(theme, "created") + " - " + maker, nullptr });
        addresses.push_back(text(theme, "thumb"));
    }
    auto const bodies = fetchAll(addresses);
    for (std::size_t index = 0; index < bodies.size(); ++index) {
        cairo_surface_t* picture = decode(bodies[index]);
        if (!picture)
            return false;
        if (index < advertCount)
            screen.adverts.emplace_back(advertNames[index], picture);
        else
            screen.rows[index - advertCount].thumbnail = picture;
    }
    for (char const* name : kBundlePictures) {
        cairo_surface_t* picture = decodePNG(readFile(bundle + "/" + name + "@2x.png"));
        if (!picture)
            return false;
        screen.bundle[name] = picture;
    }
    return true;
}

// The shot as the app writes its shots: libpng's fastest compression
// without row filters, from pixels taken back from cairo's premultiplied
// form.
bool writePNG(cairo_surface_t* surface, char const* file)
{
    cairo_surface_flush(surface);
    int const width = cairo_image_surface_get_width(surface);
    int const height = cairo_image_surface_get_height(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    auto* pixels = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width; ++x) {
            unsigned const alpha = row[4 * x + 3];
            if (alpha == 255 || alpha == 0)
                continue;
            for (int channel = 0; channel < 3; ++channel)
                row[4 * x + channel] = static_cast<unsigned char>((row[4 * x + channel] * 255 + alpha / 2) / alpha);
        }
    }
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_BGRA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    return png_image_write_to_file(&image, file, 0, pixels, stride, nullptr) != 0;
}

int writeShot(char const* file, int argc, char** argv)
{
    Screen screen;
    if (!prepare(argc, argv, 3, screen))
        return 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kShotScale), int(kHeight * kShotScale));
    drawScreen(surface, kShotScale, screen);
    bool const written = writePNG(surface, file);
    cairo_surface_destroy(surface);
    if (!written)
        return 1;
    std::printf("shot-time %.6f\n", monotonicSeconds());
    std::fflush(stdout);
    return 0;
}

// The window of the size the app takes on this display, or null.
SDL_Window* openWindow(double& fit)
{
    // The display first, while this is the only thread, as the app does.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return nullptr;
    SDL_Rect usable { 0, 0, kWidth * 2, kHeight * 2 };
    SDL_GetDisplayUsableBounds(0, &usable);
    fit = std::min({ 2.0, double(usable.w) / kWidth, double(usable.h) / kHeight });
    return SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(std::floor(kWidth * fit)), int(std::floor(kHeight * fit)), 0);
}

// Draws the screen straight into the window's pixels, the cheapest way
// there is, and shows it; with `listOnly`, only the list's area, drawn and
// shown.
bool present(SDL_Window* window, double fit, Screen const& screen, double offset, bool listOnly = false)
{
    SDL_Surface* pixels = SDL_GetWindowSurface(window);
    if (!pixels || pixels->format->BytesPerPixel != 4)
        return false;
    SDL_LockSurface(pixels);
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels->pixels), CAIRO_FORMAT_ARGB32, pixels->w, pixels->h, pixels->pitch);
    cairo_t* context = cairo_create(surface);
    drawScreen(context, fit, screen, offset, listOnly);
    cairo_destroy(context);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    SDL_UnlockSurface(pixels);
    if (!listOnly)
        return SDL_UpdateWindowSurface(window) == 0;
    int const top = int(std::floor(kListArea.y * fit));
    SDL_Rect const area { 0, top, pixels->w, std::min(pixels->h, int(std::ceil((kListArea.y + kListArea.height) * fit))) - top };
    return SDL_UpdateWindowSurfaceRects(window, &area, 1) == 0;
}

int showWindow(int argc, char** argv)
{
    double fit = 1;
    SDL_Window* window = openWindow(fit);
    Screen screen;
    if (!window || !prepare(argc, argv, 2, screen) || !present(window, fit, screen, 0))
        return 1;
    std::printf("shown %.6f\n", monotonicSeconds());
    std::fflush(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// FRAMES frames of the list scrolled a wheel's notch (40 points) each, down
// NOTCHES notches and up again in turns, each drawing and showing the list's
// area alone, as the app's window redraws only the list it scrolls: says
// "processor P" (the processor seconds a frame took on average) and
// "longest L" (the longest frame's wall seconds).
int scrollWindow(int argc, char** argv)
{
    constexpr double kNotch = 40;
    int const frames = std::atoi(argv[2]);
    int const notches = std::atoi(argv[3]);
    double fit = 1;
    SDL_Window* window = openWindow(fit);
    Screen screen;
    keepBetweenFrames = true;
    if (frames <= 0 || notches <= 0 || !window || !prepare(argc, argv, 4, screen, 20) || !present(window, fit, screen, 0))
        return 1;
    double longest = 0;
    double const processorStart = processorSeconds();
    for (int frame = 1; frame <= frames; ++frame) {
        int const step = frame % (2 * notches);
        double const offset = kNotch * (step <= notches ? step : 2 * notches - step);
        double const start = monotonicSeconds();
        if (!present(window, fit, screen, offset, true))
            return 1;
        longest = std::max(longest, monotonicSeconds() - start);
    }
    std::printf("processor %.9f\nlongest %.9f\n", (processorSeconds() - processorStart) / frames, longest);
    std::fflush(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
}

int main(int argc, char** argv)
{
    // Fonts are set up on pango's own thread while the requests go out, as
    // the app has them.
    pango_cairo_font_map_get_default();
    if (argc >= 3 && std::strcmp(argv[1], "--shot") == 0)
        return writeShot(argv[2], argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--window") == 0)
        return showWindow(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--scroll") == 0)
        return scrollWindow(argc, argv);
    std::fprintf(stderr, "usage: startup_floor --shot FILE SETTINGS USER_ID TOKEN BUNDLE\n"
                         "       startup_floor --window SETTINGS USER_ID TOKEN BUNDLE\n"
                         "       startup_floor --scroll FRAMES NOTCHES SETTINGS USER_ID TOKEN BUNDLE\n");
    return 2;
}
