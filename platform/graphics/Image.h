#pragma once

#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One pixel as 8-bit red, green, blue and alpha, with the colours
// premultiplied by alpha.
struct Pixel {
    std::uint8_t red { 0 };
    std::uint8_t green { 0 };
    std::uint8_t blue { 0 };
    std::uint8_t alpha { 0 };

    friend bool operator==(Pixel const&, Pixel const&) = default;
};

// The handset's numbering, so stored values keep their meaning.
enum class InterpolationQuality { Default = 0,
    None = 1,
    Low = 2,
    High = 3,
    Medium = 4 };

// The two file formats a picture is read from and written in.
enum class ImageFormat { PNG,
    JPEG };

// How the stored pixels must be turned to be seen upright.
enum class ImageOrientation { Up,
    Down,
    Left,
    Right };

// An immutable bitmap with a scale (pixels per point). Every operation answers
// a new image; none reads outside the bitmap. Safe to make and read on any
// thread.
class Image {
public:
    // Pictures bigger than this are refused rather than decoded, so a hostile
    // file cannot take the handset's memory.
    static constexpr std::int64_t kMaxDecodedPixels = 4096LL * 4096LL;
    static constexpr int kMaxSide = 8192;
    // A progressive JPEG is refused past this many scans, and a large one
    // sooner: each scan costs a pass over the whole picture, so the scans
    // allowed times the pixels stay within kProgressiveScanPixels. Usual
    // progressive files have ten scans or so.
    static constexpr int kMaxProgressiveScans = 100;
    static constexpr int kMinProgressiveScans = 16;
    static constexpr std::int64_t kProgressiveScanPixels = 4 * kMaxDecodedPixels;

    // PNG or JPEG bytes; null (with `error` set) for anything else. Made
    // for bytes from anywhere: the decoders are built for hostile input and
    // each decode keeps to a budget of pixels, inflated bytes and scans. A
    // decode takes time, so callers keep it off the main loop and off the
    // HTTP client's thread.
    static std::shared_ptr<Image> decode(std::string_view bytes, double scale = 1, std::string* error = nullptr);
    static std::shared_ptr<Image> load(std::filesystem::path const& file, double scale = 1, std::string* error = nullptr);
    // A PNG file of our own (the bundle's), read as far as its size now and
    // decoded when its pixels are first needed (drawn, read or changed), on
    // whichever thread needs them: start-up looks up many pictures that the
    // first screens never draw. A file whose pixels then do not decode
    // shows as transparent at the size its header gave. Anything but a PNG
    // with a readable header is loaded at once, as load() does.
    static std::shared_ptr<Image> loadWhenDrawn(std::filesystem::path const& file, double scale = 1, std::string* error = nullptr);
    // A transparent bitmap; null when a side is not positive or too large.
    static std::shared_ptr<Image> blank(int pixelWidth, int pixelHeight, double scale = 1);
    // The format of a picture file by its first bytes; none for neither.
    static std::optional<ImageFormat> formatOf(std::string_view bytes);

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    double scale() const { return m_scale; }
    Size size() const { return { m_width / m_scale, m_height / m_scale }; }
    ImageOrientation orientation() const { return m_orientation; }

    // Transparent black outside the bitmap.
    Pixel pixelAt(int x, int y) const;

    // Every pixel as a premultiplied ARGB word in the machine's byte order,
    // row after row with no padding: what a window's texture takes.
    std::vector<std::uint32_t> argbPixels() const;

    std::optional<std::string> pngData() const;
    // Without alpha: a transparent part comes out as if drawn on black.
    std::optional<std::string> jpegData(int quality = 90) const;
    std::optional<std::string> encoded(ImageFormat format) const;
    bool writePNG(std::filesystem::path const& file) const;

    // The part of the bitmap inside `rect`; null when they do not meet.
    std::shared_ptr<Image> cropped(PixelRect rect) const;
    // Redrawn at a new pixel size; the scale stays.
    std::shared_ptr<Image> scaledTo(int pixelWidth, int pixelHeight, InterpolationQuality quality = InterpolationQuality::Default) const;
    // Drawn stretched into `size` points at scale 1 and clipped to a rounded
    // rectangle; the radius is clamped to half the shorter side.
    std::shared_ptr<Image> roundedCorners(double radius, Size size) const;
    // The same pixels turned so that the orientation is Up.
    std::shared_ptr<Image> upright() const;
    std::shared_ptr<Image> withScale(double scale) const;
    // The same picture held without an alpha channel when every pixel is
    // opaque, so that drawing it copies rather than blends. Worth it for a
    // picture drawn many times, such as a list's thumbnail.
    std::shared_ptr<Image> withoutUnusedAlpha() const;
    std::shared_ptr<Image> withOrientation(ImageOrientation orientation) const;

    // Stretches only between the caps: a left cap of L points keeps L points
    // on the left, one column in the middle stretches, the rest stays on the
    // right; the same for the top cap. A cap of 0 stretches the whole side.
    std::shared_ptr<Image> stretchable(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return m_leftCap; }
    int topCapHeight() const { return m_topCap; }

    // The bytes held by every picture's copies resampled for drawing at a
    // scale not its own; they share one budget.
    static std::size_t resampledCopyBytes();
    static std::size_t resampledCopyBudget();

    // The drawing side of the graphics layer reaches the bitmap through this.
    struct Surface;
    Surface& surface() const;
    static std::shared_ptr<Image> fromSurface(std::shared_ptr<Surface> surface, double scale);

private:
    Image() = default;
    std::shared_ptr<Image> copyWithSurface(std::shared_ptr<Surface> surface) const;

    // The pixels, or (for a picture decoded when first drawn) where they
    // come from; copies that keep the pixels share either.
    std::shared_ptr<Surface> const& bitmap() const;
    struct Deferred;
    std::shared_ptr<Surface> m_surface;
    std::shared_ptr<Deferred> m_deferred;
    int m_width { 0 };
    int m_height { 0 };
    double m_scale { 1 };
    ImageOrientation m_orientation { ImageOrientation::Up };
    int m_leftCap { 0 };
    int m_topCap { 0 };
};

}
