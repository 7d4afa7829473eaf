#include "PictureDecoding.h"

#include "CairoSurface.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Both decoders hand back B, G, R, A bytes, which is how cairo holds a
// pixel as a 32-bit word on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are decoded in little-endian word order");

bool withinBudget(std::uint64_t width, std::uint64_t height, PictureBudget const& budget)
{
    return width > 0 && height > 0 && width <= std::uint64_t(budget.maxSide) && height <= std::uint64_t(budget.maxSide)
        && width * height <= std::uint64_t(budget.maxPixels);
}

// Straight alpha to premultiplied, in place; answers whether every pixel is
// opaque.
bool premultiply(cairo_surface_t* surface)
{
    unsigned char* data = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    int const width = cairo_image_surface_get_width(surface);
    int const height = cairo_image_surface_get_height(surface);
    bool opaque = true;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < width; ++x) {
            std::uint32_t const pixel = row[x];
            std::uint32_t const alpha = pixel >> 24;
            if (alpha == 255)
                continue;
            opaque = false;
            std::uint32_t const red = (((pixel >> 16) & 0xFF) * alpha + 127) / 255;
            std::uint32_t const green = (((pixel >> 8) & 0xFF) * alpha + 127) / 255;
            std::uint32_t const blue = ((pixel & 0xFF) * alpha + 127) / 255;
            row[x] = (alpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return opaque;
}

std::vector<unsigned char*> rowsOf(cairo_surface_t* surface)
{
    unsigned char* data = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char*> rows(std::size_t(cairo_image_surface_get_height(surface)));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = data + y * std::size_t(stride);
    return rows;
}

// PNG --------------------------------------------------------------------

void failPng(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "unreadable";
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) { }

// Chunks that change nothing we draw. Skipping them unread means a
// compressed text or colour profile is never inflated at all.
constexpr png_byte kIgnoredChunks[] = {
    'b',
    'K',
    'G',
    'D',
    '\0',
    'c',
    'H',
    'R',
    'M',
    '\0',
    'e',
    'X',
    'I',
    'f',
    '\0',
    'g',
    'A',
    'M',
    'A',
    '\0',
    'h',
    'I',
    'S',
    'T',
    '\0',
    'i',
    'C',
    'C',
    'P',
    '\0',
    'i',
    'T',
    'X',
    't',
    '\0',
    'o',
    'F',
    'F',
    's',
    '\0',
    'p',
    'C',
    'A',
    'L',
    '\0',
    'p',
    'H',
    'Y',
    's',
    '\0',
    's',
    'B',
    'I',
    'T',
    '\0',
    's',
    'C',
    'A',
    'L',
    '\0',
    's',
    'P',
    'L',
    'T',
    '\0',
    's',
    'R',
    'G',
    'B',
    '\0',
    's',
    'T',
    'E',
    'R',
    '\0',
    't',
    'E',
    'X',
    't',
    '\0',
    't',
    'I',
    'M',
    'E',
    '\0',
    'z',
    'T',
    'X',
    't',
    '\0',
};

// What survives libpng's jump back: everything the decode made is held
// here, outside the frame that called setjmp.
struct PngDecode {
    png_structp png { nullptr };
    png_infop info { nullptr };
    PictureBudget budget;
    std::shared_ptr<Image::Surface> surface;
    std::vector<unsigned char*> rows;
    bool tooLarge { false };
    bool hasAlpha { false };
    int passes { 1 };
    // The file, and how much of it libpng has taken.
    std::string_view bytes;
    std::size_t taken { 0 };

    ~PngDecode() { png_destroy_read_struct(&png, &info, nullptr); }
};

void readPngBytes(png_structp png, png_bytep into, png_size_t length)
{
    auto& decode = *static_cast<PngDecode*>(png_get_io_ptr(png));
    if (length > decode.bytes.size() - decode.taken)
        png_error(png, "the picture is cut short");
    std::memcpy(into, decode.bytes.data() + decode.taken, length);
    decode.taken += length;
}

// The header is in: check the size, set the pixel layout and make room.
void takePngHeader(PngDecode& decode)
{
    png_structp png = decode.png;
    png_infop info = decode.info;
    png_uint_32 const width = png_get_image_width(png, info);
    png_uint_32 const height = png_get_image_height(png, info);
    if (!withinBudget(width, height, decode.budget)) {
        decode.tooLarge = true;
        png_error(png, "picture too large to decode");
    }
    int const colourType = png_get_color_type(png, info);
    decode.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!decode.hasAlpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    decode.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "unexpected pixel layout");
    decode.surface = makeSurface(int(width), int(height), !decode.hasAlpha);
    if (!decode.surface)
        png_error(png, "cannot hold the picture");
    cairo_surface_flush(decode.surface->handle);
    decode.rows = rowsOf(decode.surface->handle);
}

// libpng reports a failure by jumping back here, so this frame holds nothing
// with a destructor. The rows are read straight into the picture's own
// bitmap, one after another (each pass of an interlaced file filling in more
// of the same rows), and nothing is read once the last row is in: whatever
// compressed data follows (a file saying 1 x 1 that would inflate to a
// gigabyte) is never inflated. libpng inflates no further than the row it
// is asked for.
bool runPngDecode(PngDecode& decode, std::string_view bytes)
{
    png_structp png = decode.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, int(sizeof kIgnoredChunks / 5));
    // Few chunks are left to keep, and none of them may be large.
    png_set_chunk_cache_max(png, 64);
    png_set_chunk_malloc_max(png, 1 << 20);
    // The compressed stream's own checksum is not worked out: every chunk's
    // CRC is still checked, and inflating stays bounded either way. It was
    // a fifth of decoding a thumbnail.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    decode.bytes = bytes;
    png_set_read_fn(png, &decode, readPngBytes);
    png_read_info(png, decode.info);
    takePngHeader(decode);
    for (int pass = 0; pass < decode.passes; ++pass) {
        for (auto* row : decode.rows)
            png_read_row(png, row, nullptr);
    }
    return true;
}

// JPEG -------------------------------------------------------------------

struct JpegFailure {
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
    std::string message;
    int warnings { 0 };
    int maxWarnings { 0 };
};

[[noreturn]] void failJpeg(j_common_ptr info)
{
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    char text[JMSG_LENGTH_MAX] {};
    (*info->err->format_message)(info, text);
    failure->message = text;
    std::longjmp(failure->jump, 1);
}

void noteJpegMessage(j_common_ptr info, int level)
{
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    if (level >= 0)
        return;
    if (++failure->warnings > failure->maxWarnings) {
        failure->message = "too much corrupt data";
        std::longjmp(failure->jump, 1);
    }
}

struct JpegProgress {
    jpeg_progress_mgr manager {};
    int maxScans { 0 };
};

void watchJpegScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
    if (decompress->progressive_mode && decompress->input_scan_number > progress->maxScans) {
        auto* failure = reinterpret_cast<JpegFailure*>(info->err);
        failure->message = "too many progressive scans";
        std::longjmp(failure->jump, 1);
    }
}

struct JpegDecode {
    jpeg_decompress_struct info {};
    JpegFailure failure;
    JpegProgress progress;
    std::shared_ptr<Image::Surface> surface;
    std::vector<unsigned char> cmykRow;
    bool created { false };
    bool tooLarge { false };

    ~JpegDecode()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

// Stored inverted, as the programs that write CMYK JPEGs do.
void cmykToPixels(unsigned char const* cmyk, int width, unsigned char* out)
{
    for (int x = 0; x < width; ++x, cmyk += 4, out += 4) {
        unsigned const black = cmyk[3];
        out[0] = static_cast<unsigned char>((cmyk[2] * black + 127) / 255);
        out[1] = static_cast<unsigned char>((cmyk[1] * black + 127) / 255);
        out[2] = static_cast<unsigned char>((cmyk[0] * black + 127) / 255);
        out[3] = 255;
    }
}

// libjpeg reports a failure by jumping back here, so this frame holds
// nothing with a destructor.
bool runJpegDecode(JpegDecode& decode, std::string_view bytes, PictureBudget const& budget)
{
    jpeg_decompress_struct& info = decode.info;
    info.err = jpeg_std_error(&decode.failure.manager);
    decode.failure.manager.error_exit = failJpeg;
    decode.failure.manager.emit_message = noteJpegMessage;
    decode.failure.maxWarnings = budget.maxWarnings;
    if (setjmp(decode.failure.jump))
        return false;
    jpeg_create_decompress(&info);
    decode.created = true;
    decode.progress.manager.progress_monitor = watchJpegScans;
    info.progress = &decode.progress.manager;
    // A second wall besides the pixel count: the decoder's own working
    // memory (coefficients of a progressive file, sample rows).
    info.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&info, reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!withinBudget(info.image_width, info.image_height, budget)) {
        decode.tooLarge = true;
        return false;
    }
    std::int64_t const pixels = std::int64_t(info.image_width) * std::int64_t(info.image_height);
    decode.progress.maxScans = int(std::clamp<std::int64_t>(budget.scanPixels / std::max<std::int64_t>(pixels, 1), budget.minScans, budget.maxScans));
    bool const cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != int(info.image_width) || int(info.output_height) != int(info.image_height) || info.output_components != 4)
        return false;

    decode.surface = makeSurface(int(info.output_width), int(info.output_height), true);
    if (!decode.surface)
        return false;
    cairo_surface_flush(decode.surface->handle);
    unsigned char* data = cairo_image_surface_get_data(decode.surface->handle);
    std::size_t const stride = std::size_t(cairo_image_surface_get_stride(decode.surface->handle));
    if (cmyk)
        decode.cmykRow.resize(std::size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        unsigned char* row = data + std::size_t(info.output_scanline) * stride;
        JSAMPROW target = cmyk ? decode.cmykRow.data() : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1)
            return false;
        if (cmyk)
            cmykToPixels(decode.cmykRow.data(), int(info.output_width), row);
    }
    // The rest of the file is not read: it can hold nothing we draw.
    return true;
}

}

bool looksLikePNG(std::string_view bytes)
{
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

bool looksLikeJPEG(std::string_view bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8
        && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::shared_ptr<Image::Surface> decodePNG(std::string_view bytes, PictureBudget const& budget, std::string& error)
{
    PngDecode decode;
    decode.budget = budget;
    std::string reason;
    decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, failPng, ignorePngWarning);
    if (!decode.png || !(decode.info = png_create_info_struct(decode.png))) {
        error = "cannot decode the picture: out of memory";
        return nullptr;
    }
    if (!runPngDecode(decode, bytes) || !decode.surface) {
        error = decode.tooLarge ? "picture too large to decode" : "cannot decode the picture: " + reason;
        return nullptr;
    }
    cairo_surface_t* handle = decode.surface->handle;
    if (!decode.hasAlpha) {
        cairo_surface_mark_dirty(handle);
        return decode.surface;
    }
    bool const opaque = premultiply(handle);
    cairo_surface_mark_dirty(handle);
    if (!opaque)
        return decode.surface;
    // Every pixel covers what lies beneath: held without alpha, drawing it
    // copies rather than blends.
    return viewWithoutAlpha(std::move(decode.surface));
}

std::shared_ptr<Image::Surface> decodeJPEG(std::string_view bytes, PictureBudget const& budget, std::string& error)
{
    if (bytes.size() > std::size_t(UINT32_MAX)) {
        error = "picture too large to decode";
        return nullptr;
    }
    JpegDecode decode;
    if (!runJpegDecode(decode, bytes, budget)) {
        error = decode.tooLarge ? "picture too large to decode"
                                : "cannot decode the picture: " + (decode.failure.message.empty() ? std::string("unreadable") : decode.failure.message);
        return nullptr;
    }
    cairo_surface_mark_dirty(decode.surface->handle);
    return decode.surface;
}

}
