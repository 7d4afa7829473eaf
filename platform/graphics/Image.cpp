/*
 * Holds images as cairo image surfaces and does the bitmap work behind Image: decoding, deferred
 * PNG loading, cropping, scaling, rotating and encoding. Sources that are opaque are kept as RGB24
 * views over the same bytes, so cairo copies rather than blends them. Each Surface remembers
 * resampled copies of parts of itself, while one process-wide list owns every copy and evicts the
 * least recently drawn past a byte budget. A deferred image knows only its size until bitmap()
 * first needs the pixels, and then decodes exactly once.
 */
#include "Image.h"

#include "CairoSurface.h"
#include "Path.h"
#include "PictureDecoding.h"
#include "PictureEncoding.h"

#include "platform/foundation/Files.h"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <mutex>
#include <memory>
#include <vector>
#include <cmath>
#include <numbers>

namespace platform {

void appendPath(cairo_t* context, Path const& path);

std::shared_ptr<Image::Surface> makeSurface(int width, int height, bool opaque)
{
    // The side limit is checked before cairo allocates anything. Zero or negative sizes also give
    // null.
    if (width <= 0 || height <= 0 || width > Image::kMaxSide || height > Image::kMaxSide)
        return nullptr;
    cairo_surface_t* handle = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    // cairo returns an error surface rather than null on failure. That surface still has to be
    // destroyed.
    if (cairo_surface_status(handle) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(handle);
        return nullptr;
    }
    return std::make_shared<Image::Surface>(handle);
}

std::shared_ptr<Image::Surface> viewWithoutAlpha(std::shared_ptr<Image::Surface> opaque)
{
    // The bytes are flushed first so the view sees every drawing made through the original.
    cairo_surface_t* handle = opaque->handle;
    cairo_surface_flush(handle);
    cairo_surface_t* view = cairo_image_surface_create_for_data(cairo_image_surface_get_data(handle), CAIRO_FORMAT_RGB24,
        cairo_image_surface_get_width(handle), cairo_image_surface_get_height(handle), cairo_image_surface_get_stride(handle));
    if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(view);
        return opaque;
    }
    // The key's address is what identifies the user data. Attaching the original surface, with a
    // reference of its own, keeps its bytes alive for as long as the view exists. When the view
    // goes, `release` drops that reference.
    static cairo_user_data_key_t const kViewedBitmap {};
    auto const release = [](void* held) { cairo_surface_destroy(static_cast<cairo_surface_t*>(held)); };
    if (cairo_surface_set_user_data(view, &kViewedBitmap, cairo_surface_reference(handle), release) != CAIRO_STATUS_SUCCESS) {
        // The reference the view did not take.
        cairo_surface_destroy(handle);
        cairo_surface_destroy(view);
        return opaque;
    }
    // From here the returned Surface owns only the view. The shared_ptr `opaque` going out of
    // scope lets go of its own hold on the original.
    return std::make_shared<Image::Surface>(view);
}

cairo_filter_t cairoFilter(InterpolationQuality quality)
{
    // Medium and Default both map to CAIRO_FILTER_GOOD.
    switch (quality) {
    case InterpolationQuality::None:
        return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low:
        return CAIRO_FILTER_FAST;
    case InterpolationQuality::High:
        return CAIRO_FILTER_BEST;
    case InterpolationQuality::Medium:
    case InterpolationQuality::Default:
        break;
    }
    return CAIRO_FILTER_GOOD;
}

namespace {

void setError(std::string* error, std::string text)
{
    // A null `error` means the caller does not want the reason.
    if (error)
        *error = std::move(text);
}

bool everyPixelOpaque(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    unsigned char const* data = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    int const width = cairo_image_surface_get_width(surface);
    // In cairo's native-endian ARGB32 words, alpha is the top byte. A surface with no rows counts
    // as opaque.
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0xFF)
                return false;
        }
    }
    return true;
}

// The same pixels held as an opaque surface when none of them lets anything
// through, else `surface` itself.
std::shared_ptr<Image::Surface> opaqueWhereItCan(std::shared_ptr<Image::Surface> surface)
{
    // Only ARGB32 surfaces are scanned. An RGB24 surface is returned as it is.
    if (!surface || cairo_image_surface_get_format(surface->handle) != CAIRO_FORMAT_ARGB32 || !everyPixelOpaque(surface->handle))
        return surface;
    return viewWithoutAlpha(std::move(surface));
}

// Draws `source` (whole) into a fresh surface through `place`, which sets up
// the transformation and clip on the context. What an opaque source covers
// whole stays opaque.
template <typename Place>
std::shared_ptr<Image::Surface> redraw(Image::Surface const& source, int width, int height, cairo_filter_t filter, Place place)
{
    // The target is always ARGB32, because a clip or a transform may leave pixels uncovered.
    auto target = makeSurface(width, height);
    if (!target)
        return nullptr;
    cairo_t* context = cairo_create(target->handle);
    place(context);
    cairo_set_source_surface(context, source.handle, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), filter);
    // EXTEND_PAD repeats the edge pixels, so a scaled edge is not filtered against transparency.
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_flush(target->handle);
    // Only an RGB24 source can become opaque again, and only if every target pixel is covered. A
    // clipped rounded corner leaves transparent pixels and stays ARGB.
    if (cairo_image_surface_get_format(source.handle) == CAIRO_FORMAT_RGB24)
        return opaqueWhereItCan(std::move(target));
    return target;
}

}

struct Image::Surface::Copy {
    explicit Copy(cairo_surface_t* handle)
        : handle(handle)
        , bytes(std::size_t(cairo_image_surface_get_stride(handle)) * std::size_t(cairo_image_surface_get_height(handle)))
    {
    }
    ~Copy() { cairo_surface_destroy(handle); }
    Copy(Copy const&) = delete;
    Copy& operator=(Copy const&) = delete;

    cairo_surface_t* handle;
    std::size_t bytes;
    // Its place among all copies, most recently drawn first; kept under the
    // copies' lock.
    std::list<std::shared_ptr<Copy>>::iterator place;
};

namespace {

// Every bitmap's resampled copies, most recently drawn first. They are
// owned here; a bitmap only remembers them, so a copy pushed out of the
// budget is made again if it is drawn again.
class ResampledCopies {
public:
    using Copy = Image::Surface::Copy;

    static ResampledCopies& shared()
    {
        // The list is allocated with new and never deleted. It is therefore still there for any
        // Surface destructor that runs during static destruction.
        static auto* copies = new ResampledCopies;
        return *copies;
    }

    void admit(std::shared_ptr<Copy> const& copy)
    {
        // Evicted copies are moved here and destroyed after the lock is released. Their surfaces
        // are then freed outside the lock.
        std::vector<std::shared_ptr<Copy>> evicted;
        {
            std::lock_guard lock(m_lock);
            m_recency.push_front(copy);
            copy->place = m_recency.begin();
            m_bytes += copy->bytes;
            // The newest copy stays even when it alone passes the budget.
            while (m_bytes > Image::Surface::kResampledBudget && m_recency.size() > 1) {
                auto& oldest = m_recency.back();
                m_bytes -= oldest->bytes;
                oldest->place = m_recency.end();
                evicted.push_back(std::move(oldest));
                m_recency.pop_back();
            }
        }
    }

    // A copy drawn again comes first; one pushed out meanwhile by another
    // thread, but still held by its drawer, comes back.
    void touch(std::shared_ptr<Copy> const& copy)
    {
        {
            std::lock_guard lock(m_lock);
            // A copy still listed is moved to the front in constant time, without reallocating
            // anything.
            if (copy->place != m_recency.end()) {
                m_recency.splice(m_recency.begin(), m_recency, copy->place);
                return;
            }
        }
        admit(copy);
    }

    // The copy's bitmap has gone: so does the copy.
    void drop(std::shared_ptr<Copy> const& copy)
    {
        // `last` is declared before the lock, so it is destroyed after the lock is released. The
        // copy's surface is therefore freed outside the lock.
        std::shared_ptr<Copy> last;
        std::lock_guard lock(m_lock);
        // A copy already evicted is neither counted nor listed, so there is nothing to undo.
        if (copy->place == m_recency.end())
            return;
        m_bytes -= copy->bytes;
        last = std::move(*copy->place);
        m_recency.erase(copy->place);
        copy->place = m_recency.end();
    }

    std::size_t bytes()
    {
        std::lock_guard lock(m_lock);
        return m_bytes;
    }

private:
    std::mutex m_lock;
    std::list<std::shared_ptr<Copy>> m_recency;
    std::size_t m_bytes { 0 };
};

}

Image::Surface::~Surface()
{
    // Only copies that are still alive are dropped from the shared list. Evicted ones have already
    // gone from it.
    for (auto const& resampled : m_resampled) {
        if (auto copy = resampled.copy.lock())
            ResampledCopies::shared().drop(copy);
    }
    cairo_surface_destroy(handle);
}

std::size_t Image::resampledCopyBytes()
{
    return ResampledCopies::shared().bytes();
}

std::size_t Image::resampledCopyBudget()
{
    return Surface::kResampledBudget;
}

cairo_surface_t* Image::Surface::resampled(double fromX, double fromY, double fromWidth, double fromHeight, int width, int height, cairo_filter_t filter)
{
    std::lock_guard lock(m_resampledLock);
    auto const same = [&](Resampled const& copy) {
        return copy.fromX == fromX && copy.fromY == fromY && copy.fromWidth == fromWidth && copy.fromHeight == fromHeight && copy.width == width
            && copy.height == height && copy.filter == filter;
    };
    // Entries match only on exactly equal parameters, so any change in a fractional source
    // rectangle makes a new copy.
    if (auto found = std::find_if(m_resampled.begin(), m_resampled.end(), same); found != m_resampled.end()) {
        // A live copy is touched in the shared list and rotated to the front of this bitmap's
        // vector. The vector is therefore in most-recent-first order.
        if (auto copy = found->copy.lock()) {
            ResampledCopies::shared().touch(copy);
            std::rotate(m_resampled.begin(), found, found + 1);
            return cairo_surface_reference(copy->handle);
        }
        // The weak reference has expired because the budget evicted the copy. The stale entry is
        // removed and the copy is made again below.
        m_resampled.erase(found);
    }
    bool const opaque = cairo_image_surface_get_format(handle) == CAIRO_FORMAT_RGB24;
    auto target = makeSurface(width, height, opaque);
    if (!target)
        return nullptr;
    cairo_t* context = cairo_create(target->handle);
    // The source rectangle maps onto the target. With fromX 10, fromWidth 20 and width 40, the
    // scale is 2 and source x 10 lands at target x 0.
    cairo_scale(context, width / fromWidth, height / fromHeight);
    cairo_set_source_surface(context, handle, -fromX, -fromY);
    cairo_pattern_set_filter(cairo_get_source(context), filter);
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    // For an opaque target, the SOURCE operator copies pixels instead of blending them over the
    // fresh surface.
    if (opaque)
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_flush(target->handle);
    // At most kMostResampled entries are kept per bitmap. The oldest one, at the back, also leaves
    // the shared list.
    if (m_resampled.size() >= kMostResampled) {
        if (auto oldest = m_resampled.back().copy.lock())
            ResampledCopies::shared().drop(oldest);
        m_resampled.pop_back();
    }
    // The Copy holds one reference and the caller gets another. `target` releases its own
    // reference when it leaves scope.
    auto copy = std::make_shared<Copy>(cairo_surface_reference(target->handle));
    ResampledCopies::shared().admit(copy);
    m_resampled.insert(m_resampled.begin(), { fromX, fromY, fromWidth, fromHeight, width, height, filter, copy });
    return cairo_surface_reference(target->handle);
}

std::shared_ptr<Image> Image::fromSurface(std::shared_ptr<Surface> surface, double scale)
{
    if (!surface)
        return nullptr;
    auto image = std::shared_ptr<Image>(new Image());
    image->m_width = cairo_image_surface_get_width(surface->handle);
    image->m_height = cairo_image_surface_get_height(surface->handle);
    // A scale of zero or less becomes 1.
    image->m_scale = scale > 0 ? scale : 1;
    image->m_surface = std::move(surface);
    return image;
}

std::shared_ptr<Image> Image::copyWithSurface(std::shared_ptr<Surface> surface) const
{
    // The new image keeps this image's scale and orientation.
    auto image = fromSurface(std::move(surface), m_scale);
    if (image)
        image->m_orientation = m_orientation;
    return image;
}

std::shared_ptr<Image> Image::decode(std::string_view bytes, double scale, std::string* error)
{
    if (bytes.empty()) {
        setError(error, "no picture data");
        return nullptr;
    }
    std::string reason;
    std::shared_ptr<Surface> surface;
    // The format is chosen by sniffing the bytes rather than by any file name. Both decoders are
    // given a default PictureBudget.
    if (looksLikePNG(bytes))
        surface = decodePNG(bytes, PictureBudget {}, reason);
    else if (looksLikeJPEG(bytes))
        surface = decodeJPEG(bytes, PictureBudget {}, reason);
    else
        reason = "not a PNG or JPEG picture";
    if (!surface) {
        setError(error, std::move(reason));
        return nullptr;
    }
    return fromSurface(std::move(surface), scale);
}

std::shared_ptr<Image> Image::load(std::filesystem::path const& file, double scale, std::string* error)
{
    auto bytes = files::readFile(file);
    if (!bytes) {
        setError(error, "cannot read " + file.string());
        return nullptr;
    }
    return decode(*bytes, scale, error);
}

struct Image::Deferred {
    std::filesystem::path file;
    std::once_flag decoded;
    std::shared_ptr<Surface> surface;
};

std::shared_ptr<Image> Image::loadWhenDrawn(std::filesystem::path const& file, double scale, std::string* error)
{
    // A PNG's size is in its first chunk: 8 bytes of signature, the chunk's
    // length and name, then width and height as big-endian words.
    std::string header(24, '\0');
    {
        // Only the first 24 bytes are read. A shorter file falls back to decoding at once, which
        // also reports any error.
        std::ifstream stream(file, std::ios::binary);
        stream.read(header.data(), std::streamsize(header.size()));
        if (stream.gcount() != std::streamsize(header.size()))
            return load(file, scale, error);
    }
    // Anything other than a PNG whose first chunk is IHDR is decoded at once.
    if (!looksLikePNG(header) || header.compare(12, 4, "IHDR") != 0)
        return load(file, scale, error);
    auto word = [&](std::size_t at) {
        auto const* bytes = reinterpret_cast<unsigned char const*>(header.data() + at);
        return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
    };
    std::uint32_t const width = word(16);
    std::uint32_t const height = word(20);
    // Sizes that a decode would reject are decoded at once, so that the caller gets the error now
    // rather than a blank image later.
    if (width == 0 || height == 0 || width > std::uint32_t(kMaxSide) || height > std::uint32_t(kMaxSide)
        || std::int64_t(width) * std::int64_t(height) > kMaxDecodedPixels)
        return load(file, scale, error);
    auto image = std::shared_ptr<Image>(new Image());
    image->m_width = int(width);
    image->m_height = int(height);
    image->m_scale = scale > 0 ? scale : 1;
    // From here the image knows only its size. The file is not read again until bitmap() is
    // called.
    image->m_deferred = std::make_shared<Deferred>();
    image->m_deferred->file = file;
    return image;
}

std::shared_ptr<Image::Surface> const& Image::bitmap() const
{
    if (!m_deferred)
        return m_surface;
    Deferred& deferred = *m_deferred;
    // call_once makes concurrent first draws decode only once. A decode that fails or gives a
    // different size becomes a blank transparent bitmap of the promised size, and no error reaches
    // the caller.
    std::call_once(deferred.decoded, [&] {
        auto decoded = load(deferred.file, m_scale);
        if (decoded && decoded->m_width == m_width && decoded->m_height == m_height)
            deferred.surface = decoded->bitmap();
        else
            deferred.surface = makeSurface(m_width, m_height);
    });
    return deferred.surface;
}

Image::Surface& Image::surface() const
{
    return *bitmap();
}

std::shared_ptr<Image> Image::blank(int pixelWidth, int pixelHeight, double scale)
{
    return fromSurface(makeSurface(pixelWidth, pixelHeight), scale);
}

Pixel Image::pixelAt(int x, int y) const
{
    // Coordinates outside the bitmap give a default Pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    cairo_surface_flush(bitmap()->handle);
    unsigned char const* data = cairo_image_surface_get_data(bitmap()->handle);
    int stride = cairo_image_surface_get_stride(bitmap()->handle);
    std::uint32_t value = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * stride)[x];
    // The bytes are returned as stored: premultiplied, with red in bits 16 to 23, green in 8 to
    // 15, blue in 0 to 7 and alpha on top.
    return { std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), std::uint8_t(value >> 24) };
}

std::vector<std::uint32_t> Image::argbPixels() const
{
    std::vector<std::uint32_t> pixels(std::size_t(m_width) * std::size_t(m_height));
    cairo_surface_flush(bitmap()->handle);
    unsigned char const* data = cairo_image_surface_get_data(bitmap()->handle);
    int stride = cairo_image_surface_get_stride(bitmap()->handle);
    for (int y = 0; y < m_height; ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride));
        // The rows are packed without the stride's padding, so each row starts at y times the
        // width.
        std::copy(row, row + m_width, pixels.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(m_width)));
    }
    return pixels;
}

namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char const*>(data), length);
}

// Straight (not premultiplied) RGBA rows, rounded as cairo's own PNG writer
// rounds them, so that a picture reads back the same either way.
void unpremultiplyRow(std::uint32_t const* from, int width, unsigned char* to)
{
    for (int x = 0; x < width; ++x, to += 4) {
        std::uint32_t const pixel = from[x];
        unsigned const alpha = pixel >> 24;
        // Most of a screen is opaque, where there is nothing to divide.
        if (alpha == 255) {
            to[0] = static_cast<unsigned char>(pixel >> 16);
            to[1] = static_cast<unsigned char>(pixel >> 8);
            to[2] = static_cast<unsigned char>(pixel);
            to[3] = 255;
            continue;
        }
        // A fully transparent pixel has no colour to recover, so it becomes all zeros.
        if (alpha == 0) {
            to[0] = to[1] = to[2] = to[3] = 0;
            continue;
        }
        // The result is rounded to nearest. Red 64 at alpha 128 gives (16320 + 64) / 128, which is
        // 128.
        to[0] = static_cast<unsigned char>((((pixel >> 16) & 0xff) * 255 + alpha / 2) / alpha);
        to[1] = static_cast<unsigned char>((((pixel >> 8) & 0xff) * 255 + alpha / 2) / alpha);
        to[2] = static_cast<unsigned char>(((pixel & 0xff) * 255 + alpha / 2) / alpha);
        to[3] = static_cast<unsigned char>(alpha);
    }
}

// libpng reports a failure by jumping back into this function, so nothing
// here needs a destructor; the caller owns the text and the row.
bool encodePNG(unsigned char const* data, int width, int height, int stride, std::string* bytes, unsigned char* row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // After a libpng failure, control returns here through setjmp with a non-zero value. The
    // structs are freed and false is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, appendToString, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // Shots are written while a person or a test waits. On a screen of flat
    // colours the fastest compression without row filters took a third of
    // the time of the defaults (7 ms against 20 for a 640 x 1136 shot), for
    // a file a fifth larger.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Rows are converted one at a time into the caller's single buffer, so no full unpremultiplied
    // copy of the bitmap is made.
    for (int y = 0; y < height; ++y) {
        unpremultiplyRow(reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride)), width, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}

std::optional<std::string> Image::pngData() const
{
    cairo_surface_flush(bitmap()->handle);
    std::string bytes;
    // The buffer holds one RGBA row, four bytes per pixel.
    std::vector<unsigned char> row(std::size_t(m_width) * 4);
    if (!encodePNG(cairo_image_surface_get_data(bitmap()->handle), m_width, m_height, cairo_image_surface_get_stride(bitmap()->handle), &bytes, row.data()))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> Image::jpegData(int quality) const
{
    cairo_surface_flush(bitmap()->handle);
    auto const* data = cairo_image_surface_get_data(bitmap()->handle);
    int const stride = cairo_image_surface_get_stride(bitmap()->handle);
    // Premultiplied colours are the picture drawn on black already.
    std::vector<unsigned char> rgb(std::size_t(m_width) * std::size_t(m_height) * 3);
    // Alpha is dropped. The premultiplied colour bytes are copied as they are.
    for (int y = 0; y < m_height; ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + std::size_t(y) * std::size_t(stride));
        unsigned char* out = rgb.data() + std::size_t(y) * std::size_t(m_width) * 3;
        for (int x = 0; x < m_width; ++x) {
            std::uint32_t const word = row[x];
            *out++ = static_cast<unsigned char>(word >> 16);
            *out++ = static_cast<unsigned char>(word >> 8);
            *out++ = static_cast<unsigned char>(word);
        }
    }
    std::string bytes;
    // The quality is clamped to the range 1 to 100 before encoding.
    if (!encodeJPEG(rgb.data(), m_width, m_height, std::clamp(quality, 1, 100), bytes))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> Image::encoded(ImageFormat format) const
{
    // JPEG uses jpegData's default quality. Every other format is written as PNG.
    return format == ImageFormat::JPEG ? jpegData() : pngData();
}

std::optional<ImageFormat> Image::formatOf(std::string_view bytes)
{
    // These are the PNG signature and the JPEG start marker. Anything else gives no format.
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return ImageFormat::PNG;
    if (bytes.starts_with("\xff\xd8\xff"))
        return ImageFormat::JPEG;
    return std::nullopt;
}

bool Image::writePNG(std::filesystem::path const& file) const
{
    auto bytes = pngData();
    return bytes && files::writeAtomicallyUnsynced(file, *bytes);
}

std::shared_ptr<Image> Image::cropped(PixelRect rect) const
{
    // The left and top edges are clamped to 0. The right and bottom edges still come from the
    // unclamped origin. On a bitmap 10 wide, x −5 with width 20 gives left 0, right min(15, 10) =
    // 10, so the width is 10.
    int left = std::max(rect.x, 0);
    int top = std::max(rect.y, 0);
    // 64-bit sums: a hostile rectangle must not overflow into a valid one.
    std::int64_t right = std::min<std::int64_t>(std::int64_t(rect.x) + rect.width, m_width);
    std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rect.y) + rect.height, m_height);
    // A rectangle entirely outside the bitmap, or an empty one, gives null.
    if (right <= left || bottom <= top)
        return nullptr;
    int width = int(right - left);
    int height = int(bottom - top);
    return copyWithSurface(redraw(*bitmap(), width, height, CAIRO_FILTER_NEAREST, [&](cairo_t* context) {
        cairo_translate(context, -left, -top);
    }));
}

std::shared_ptr<Image> Image::scaledTo(int pixelWidth, int pixelHeight, InterpolationQuality quality) const
{
    return copyWithSurface(redraw(*bitmap(), pixelWidth, pixelHeight, cairoFilter(quality), [&](cairo_t* context) {
        // The factors map the whole bitmap onto the new size. The source's own orientation and
        // scale stay as they are.
        cairo_scale(context, double(pixelWidth) / m_width, double(pixelHeight) / m_height);
    }));
}

std::shared_ptr<Image> Image::roundedCorners(double radius, Size size) const
{
    int width = int(std::lround(size.width));
    int height = int(std::lround(size.height));
    auto surface = redraw(*bitmap(), width, height, CAIRO_FILTER_GOOD, [&](cairo_t* context) {
        // The clip path is appended before scaling, so the radius is measured in target pixels.
        appendPath(context, Path::roundedRect({ 0, 0, double(width), double(height) }, radius));
        cairo_clip(context);
        cairo_scale(context, double(width) / m_width, double(height) / m_height);
    });
    // The result has scale 1, because `size` is already in pixels. The orientation is carried
    // over.
    auto image = fromSurface(std::move(surface), 1);
    if (image)
        image->m_orientation = m_orientation;
    return image;
}

std::shared_ptr<Image> Image::upright() const
{
    constexpr double pi = std::numbers::pi;
    bool turned = m_orientation == ImageOrientation::Left || m_orientation == ImageOrientation::Right;
    int width = turned ? m_height : m_width;
    int height = turned ? m_width : m_height;
    auto surface = redraw(*bitmap(), width, height, CAIRO_FILTER_NEAREST, [&](cairo_t* context) {
        switch (m_orientation) {
        case ImageOrientation::Up:
            break;
        case ImageOrientation::Down:
            cairo_translate(context, m_width, m_height);
            cairo_rotate(context, pi);
            break;
        case ImageOrientation::Right:
            // This maps (x, y) to (m_height − y, x). Source rows become target columns, and the
            // target width is m_height.
            cairo_translate(context, m_height, 0);
            cairo_rotate(context, pi / 2);
            break;
        case ImageOrientation::Left:
            // This maps (x, y) to (y, m_width − x), the turn the other way.
            cairo_translate(context, 0, m_width);
            cairo_rotate(context, -pi / 2);
            break;
        }
    });
    // The result takes the scale but not this image's orientation, because its pixels are already
    // upright.
    return fromSurface(std::move(surface), m_scale);
}

std::shared_ptr<Image> Image::withoutUnusedAlpha() const
{
    auto image = std::shared_ptr<Image>(new Image(*this));
    // bitmap() decodes a deferred image here. The result holds that bitmap directly, so its
    // deferred state is cleared.
    image->m_surface = opaqueWhereItCan(bitmap());
    image->m_deferred.reset();
    return image;
}

std::shared_ptr<Image> Image::withScale(double scale) const
{
    auto image = std::shared_ptr<Image>(new Image(*this));
    image->m_scale = scale > 0 ? scale : 1;
    return image;
}

std::shared_ptr<Image> Image::withOrientation(ImageOrientation orientation) const
{
    auto image = std::shared_ptr<Image>(new Image(*this));
    image->m_orientation = orientation;
    return image;
}

std::shared_ptr<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    auto image = std::shared_ptr<Image>(new Image(*this));
    // Negative cap sizes become 0.
    image->m_leftCap = std::max(leftCapWidth, 0);
    image->m_topCap = std::max(topCapHeight, 0);
    return image;
}

}
