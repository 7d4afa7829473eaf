// demo-photos FOLDER
//
// Draws a few pictures of our own (landscapes, a night sky, a flower) into
// FOLDER as a camera would leave them: PNG and JPEG files, some in a
// sub-folder. The demo puts them in its handset's photo folder.

#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCanvas.h"
#include "platform/graphics/Path.h"

#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Blends each channel linearly: amount 0 gives `from` and 1 gives `to`. For example, red going
// from 0.2 to 1.0 at amount 0.25 gives 0.4. Amounts outside 0 to 1 are passed on unclamped.
Color mix(Color const& from, Color const& to, double amount)
{
    return Color::rgb(from.red + (to.red - from.red) * amount, from.green + (to.green - from.green) * amount,
        from.blue + (to.blue - from.blue) * amount);
}

void verticalGradient(Painter& painter, Rect const& area, Color const& top, Color const& bottom)
{
    // Paints bands 2 units tall, each in the colour taken at its top edge, so the last band stops
    // just short of `bottom`. For a height of 480, the band at y 240 gets amount 0.5 and the last
    // band, at y 478, gets about 0.996.
    for (double y = area.minY(); y < area.maxY(); y += 2)
        painter.fill(Rect { area.x(), y, area.width(), 2 }, mix(top, bottom, (y - area.minY()) / area.height()));
}

void disc(Painter& painter, Point centre, double radius, Color const& color)
{
    // Takes a full turn of arc and closes it, so the fill is a solid circle rather than a ring or
    // a wedge.
    Path path;
    path.arc(centre, radius, 0, 2 * std::numbers::pi);
    path.close();
    painter.fill(path, color);
}

// A ridge of hills across the picture, filled down to its bottom.
void hills(Painter& painter, Size size, double baseline, double height, double waves, double phase, Color const& color)
{
    // Starts and ends at the bottom corners so that the filled shape closes underneath the ridge
    // line.
    Path path;
    path.moveTo({ 0, size.height });
    // Samples every 4 units. Each point lies between baseline - height and baseline, and `waves`
    // counts half-periods of the sine across the width. With waves 3 and phase 0.4, the middle of
    // the picture sits at sin(0.4 + 1.5π).
    for (double x = 0; x <= size.width; x += 4)
        path.lineTo({ x, baseline - height * (0.5 + 0.5 * std::sin(phase + x / size.width * waves * std::numbers::pi)) });
    // When the width is not a multiple of 4, this edge also covers the gap between the last sample
    // and the right edge.
    path.lineTo({ size.width, size.height });
    path.close();
    painter.fill(path, color);
}

void sunset(Painter& painter, Size size)
{
    // Paints back to front: sky, sun, far hills, then lower and darker near hills, each shape
    // covering what lies behind it.
    verticalGradient(painter, { {}, size }, Color::rgb(0.16, 0.18, 0.45), Color::rgb(0.98, 0.55, 0.25));
    disc(painter, { size.width * 0.68, size.height * 0.62 }, size.height * 0.12, Color::rgb(1, 0.86, 0.45));
    hills(painter, size, size.height * 0.72, size.height * 0.12, 3, 0.4, Color::rgb(0.35, 0.2, 0.32));
    hills(painter, size, size.height * 0.86, size.height * 0.1, 5, 1.7, Color::rgb(0.18, 0.1, 0.2));
}

void nightSky(Painter& painter, Size size)
{
    verticalGradient(painter, { {}, size }, Color::rgb(0.02, 0.03, 0.12), Color::rgb(0.1, 0.16, 0.32));
    // A fixed seed gives the same star field on every run. Each call takes one linear congruential
    // step, drops the lowest 8 bits and returns a value in [0, 1) in steps of 1/10000.
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % 10000) / 10000;
    };
    // Draws 140 stars, all in the top three quarters of the picture. Each star takes four draws:
    // its position, a radius from 0.6 to 2.2 and a brightness from 0.75 to 1.
    for (int star = 0; star < 140; ++star)
        disc(painter, { next() * size.width, next() * size.height * 0.75 }, 0.6 + next() * 1.6, Color::white(0.75 + next() * 0.25));
    disc(painter, { size.width * 0.3, size.height * 0.22 }, size.width * 0.11, Color::rgb(0.96, 0.95, 0.86));
    // A second disc, nearly the sky's colour and shifted up and to the right, covers most of the
    // first and leaves a crescent.
    disc(painter, { size.width * 0.35, size.height * 0.2 }, size.width * 0.1, Color::rgb(0.04, 0.06, 0.16));
    hills(painter, size, size.height * 0.9, size.height * 0.08, 2, 2.2, Color::rgb(0.02, 0.04, 0.06));
}

void beach(Painter& painter, Size size)
{
    // The sky fills the top 55 % of the height and the sea the next 20 %. Everything below that is
    // left to the sand ridge.
    verticalGradient(painter, { 0, 0, size.width, size.height * 0.55 }, Color::rgb(0.35, 0.65, 0.95), Color::rgb(0.75, 0.9, 1));
    verticalGradient(painter, { 0, size.height * 0.55, size.width, size.height * 0.2 }, Color::rgb(0.05, 0.45, 0.65), Color::rgb(0.2, 0.7, 0.75));
    hills(painter, size, size.height * 0.82, size.height * 0.07, 1.5, 3.5, Color::rgb(0.93, 0.84, 0.62));
    disc(painter, { size.width * 0.16, size.height * 0.16 }, size.height * 0.08, Color::rgb(1, 0.97, 0.7));
    // Draws three clouds of four overlapping 18-unit puffs. Puff offsets are fixed units that do
    // not scale with the picture, and every second cloud sits 6 % of the height lower.
    for (int cloud = 0; cloud < 3; ++cloud) {
        Point at { size.width * (0.45 + 0.18 * cloud), size.height * (0.14 + 0.06 * (cloud % 2)) };
        for (int puff = 0; puff < 4; ++puff)
            disc(painter, { at.x + puff * 18.0, at.y + (puff % 2) * 6.0 }, 18, Color::white(1, 0.9));
    }
}

void flower(Painter& painter, Size size)
{
    verticalGradient(painter, { {}, size }, Color::rgb(0.55, 0.78, 0.45), Color::rgb(0.2, 0.45, 0.22));
    Point centre { size.width / 2, size.height / 2 };
    // Places twelve petals in 30° steps at 0.2 of the width from the centre, alternating between
    // two pinks. The centre disc is drawn afterwards so that it covers their inner ends.
    for (int petal = 0; petal < 12; ++petal) {
        double angle = petal * std::numbers::pi / 6;
        disc(painter, { centre.x + std::cos(angle) * size.width * 0.2, centre.y + std::sin(angle) * size.width * 0.2 }, size.width * 0.11,
            petal % 2 ? Color::rgb(0.95, 0.45, 0.6) : Color::rgb(0.98, 0.6, 0.72));
    }
    disc(painter, centre, size.width * 0.12, Color::rgb(0.98, 0.8, 0.2));
}

// Returns null when the canvas cannot be made; main counts that as a failed write.
std::shared_ptr<Image> draw(Size size, std::function<void(Painter&, Size)> const& drawing)
{
    ImageCanvas canvas(size, 1);
    if (!canvas.isValid())
        return nullptr;
    drawing(canvas.painter(), size);
    return canvas.finish();
}

// Packs the pixels row by row into tight 3-byte RGB and drops any alpha, since the encoder is told
// there are 3 components. The encoder hands its output in chunks to `append`, which collects them
// in `bytes`. The file is written only after encoding succeeded, at quality 88 on stb's 1 to 100
// scale.
bool writeJpeg(Image const& image, std::filesystem::path const& file)
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            Pixel pixel = image.pixelAt(x, y);
            rgb.insert(rgb.end(), { pixel.red, pixel.green, pixel.blue });
        }
    }
    std::string bytes;
    auto append = [](void* closure, void* data, int size) { static_cast<std::string*>(closure)->append(static_cast<char const*>(data), std::size_t(size)); };
    if (!stbi_write_jpg_to_func(append, &bytes, image.pixelWidth(), image.pixelHeight(), 3, rgb.data(), 88))
        return false;
    return files::writeAtomically(file, bytes);
}

}

int main(int argc, char** argv)
{
    // Exits with 2 on wrong usage, 1 at the first picture that fails and 0 when all pictures are
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-photos FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    struct Picture {
        std::filesystem::path file;
        Size size;
        std::function<void(Painter&, Size)> drawing;
    };
    // Paths are relative to FOLDER and spread over two sub-folders. The extension alone decides
    // the format.
    std::vector<Picture> const pictures {
        { "100APPLE/IMG_0001.PNG", { 640, 480 }, sunset },
        { "100APPLE/IMG_0002.JPG", { 480, 640 }, nightSky },
        { "100APPLE/IMG_0003.JPG", { 640, 426 }, beach },
        { "101APPLE/IMG_0104.PNG", { 512, 512 }, flower },
    };
    for (auto const& picture : pictures) {
        auto target = folder / picture.file;
        auto image = draw(picture.size, picture.drawing);
        // Short-circuits in order: draw, create the parent folder, then encode. The extension is
        // compared exactly, so only ".PNG" gives PNG, and anything else, including ".png", is
        // written as JPEG.
        bool written = image && files::createFolder(target.parent_path())
            && (target.extension() == ".PNG" ? image->writePNG(target) : writeJpeg(*image, target));
        // Stops at the first failure; pictures already written are left in place.
        if (!written) {
            std::fprintf(stderr, "demo-photos: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    return 0;
}
