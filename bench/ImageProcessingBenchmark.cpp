// The thumbnail pipeline of the network image views (decode, crop, scale,
// round) on 200 PNG and JPEG thumbnails of 300 x 450 prepared for 150 x 225
// points with rounded corners, beside the floor for the same work and the
// same output: a bare stb_image decode, and a cairo scale to the 150 x 225
// pixels the app keeps, clipped to the same rounded rectangle. Each side is
// a program of its own, both with the allocator set as the app sets it at
// start (so neither maps and faults in each picture's buffer anew). Each run
// is a new process that does the work once untimed, then once timed, the two
// sides in turns. Processor time is counted, the kernel's included (a page
// fault is the kernel's work on our behalf): on a shared machine a run's
// wall time is mostly other programs' turns.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "Startup.h"

#include "Classes/shell/LMHTTPImageRequest.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestPictures.h"

#include <cairo.h>
// The floor's decoder lives here alone: the app decodes with libpng and
// libjpeg-turbo.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kPictures = 200;
constexpr int kSourceWidth = 300;
constexpr int kSourceHeight = 450;
constexpr double kDisplayWidth = 150;
constexpr double kDisplayHeight = 225;
constexpr double kScreenScale = 2;
constexpr int kRadius = 3;
constexpr int kRepetitions = 11;
// The app's picture path no slower than the libraries alone.
constexpr double kRatioGoal = 1.0;

std::vector<std::string>& thumbnails()
{
    static std::vector<std::string> pictures;
    return pictures;
}

void makeThumbnails()
{
    auto const png = testing_support::coordinatePicture(kSourceWidth, kSourceHeight, testing_support::PictureFormat::PNG);
    auto const jpeg = testing_support::coordinatePicture(kSourceWidth, kSourceHeight, testing_support::PictureFormat::JPEG);
    for (int index = 0; index < kPictures; ++index)
        thumbnails().push_back(index % 2 ? jpeg : png);
}

double thumbnailPipeline()
{
    int made = 0;
    double const seconds = secondsSince([&] {
        for (auto const& bytes : thumbnails()) {
            auto decoded = platform::Image::decode(bytes);
            auto shown = LMHTTPImageRequest::imageFromSource(decoded, platform::ContentMode::ScaleAspectFill, {},
                { kDisplayWidth, kDisplayHeight }, 0, platform::InterpolationQuality::Default, kRadius);
            made += shown ? 1 : 0;
        }
    });
    return made == kPictures ? seconds : -1;
}

double bareDecodeAndScale()
{
    // Rounded corners are drawn at one pixel a point, as the app keeps them.
    int const width = int(kDisplayWidth);
    int const height = int(kDisplayHeight);
    int made = 0;
    double const seconds = secondsSince([&] {
        for (auto const& bytes : thumbnails()) {
            int sourceWidth = 0, sourceHeight = 0, channels = 0;
            stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<stbi_uc const*>(bytes.data()), int(bytes.size()), &sourceWidth, &sourceHeight, &channels, 4);
            if (!pixels)
                continue;
            cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sourceWidth, sourceHeight);
            unsigned char* data = cairo_image_surface_get_data(source);
            int const stride = cairo_image_surface_get_stride(source);
            for (int y = 0; y < sourceHeight; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
                stbi_uc const* from = pixels + std::size_t(y) * std::size_t(sourceWidth) * 4;
                for (int x = 0; x < sourceWidth; ++x)
                    row[x] = (std::uint32_t(from[4 * x + 3]) << 24) | (std::uint32_t(from[4 * x]) << 16) | (std::uint32_t(from[4 * x + 1]) << 8) | from[4 * x + 2];
            }
            cairo_surface_mark_dirty(source);
            stbi_image_free(pixels);

            cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            cairo_t* context = cairo_create(target);
            cairo_new_sub_path(context);
            cairo_arc(context, width - kRadius, kRadius, kRadius, -M_PI / 2, 0);
            cairo_arc(context, width - kRadius, height - kRadius, kRadius, 0, M_PI / 2);
            cairo_arc(context, kRadius, height - kRadius, kRadius, M_PI / 2, M_PI);
            cairo_arc(context, kRadius, kRadius, kRadius, M_PI, 3 * M_PI / 2);
            cairo_close_path(context);
            cairo_clip(context);
            // The 2:3 source fills the 2:3 frame: aspect fill is a plain scale.
            cairo_scale(context, double(width) / sourceWidth, double(height) / sourceHeight);
            cairo_set_source_surface(context, source, 0, 0);
            cairo_paint(context);
            cairo_destroy(context);
            cairo_surface_flush(target);
            made += cairo_surface_status(target) == CAIRO_STATUS_SUCCESS ? 1 : 0;
            cairo_surface_destroy(target);
            cairo_surface_destroy(source);
        }
    });
    return made == kPictures ? seconds : -1;
}

double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One timed run of one side, in this process, its seconds printed.
int runSide(std::string_view side)
{
    bool const ours = side == "ours";
    keepFreedPictureMemory();
    auto settings = platform::Settings::shared();
    settings.screenScale = kScreenScale;
    platform::Settings::install(settings);
    makeThumbnails();
    auto const run = ours ? thumbnailPipeline : bareDecodeAndScale;
    if (run() < 0)
        return 1;
    double const start = processorSeconds();
    if (run() < 0)
        return 1;
    double const seconds = processorSeconds() - start;
    std::printf("seconds %.9f\n", seconds);
    return 0;
}

double timedRunOf(char const* side)
{
    ChildProcess child;
    if (!child.start({ "/proc/self/exe", "--side", side }))
        return -1;
    if (child.secondsToLine("seconds ", 120) < 0)
        return -1;
    child.wait();
    return child.lastLineNumber();
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--side")
        return runSide(argv[2]);
    auto const result = compareSideBySide(
        kRepetitions, [] { return timedRunOf("ours"); }, [] { return timedRunOf("floor"); });
    if (result.failed) {
        std::fprintf(stderr, "image_processing_bench: pictures were dropped\n");
        return 1;
    }
    std::printf("Thumbnails: ours %.0f a second, the libraries alone %.0f a second\n", kPictures / result.oursMedian(), kPictures / result.floorMedian());
    reportRow({ "Thumbnail decode, scale and round, 200 pictures to 150x225 (processor time, same allocator settings)",
        milliseconds(result.oursMedian()), milliseconds(result.floorMedian()) + " (stb_image, cairo)", fixed(result.ratio()), "at most " + fixed(kRatioGoal),
        result.ratio() <= kRatioGoal });
    return 0;
}
