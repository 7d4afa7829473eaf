/*
 * Compresses tightly packed 8-bit RGB rows into a JPEG through libjpeg's in-memory destination.
 * Any fatal libjpeg error jumps back to a setjmp point and comes out as a false return.
 */
#include "PictureEncoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

// libjpeg reports a failure by calling error_exit, which must not return.
struct EncodeFailure {
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
};

// Installed as error_exit. The cast holds because info->err points at the manager, which is the
// first member of EncodeFailure, so the jump buffer travels with it.
[[noreturn]] void failEncoding(j_common_ptr info)
{
    auto* failure = reinterpret_cast<EncodeFailure*>(info->err);
    std::longjmp(failure->jump, 1);
}

}

bool encodeJPEG(unsigned char const* rgb, int width, int height, int quality, std::string& bytes)
{
    if (!rgb || width <= 0 || height <= 0)
        return false;
    jpeg_compress_struct info {};
    EncodeFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = failEncoding;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor lives between here and the jump.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Each row is width*3 bytes with no padding: for width 100, row 2 starts at byte 600.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    bytes.append(reinterpret_cast<char const*>(buffer), size);
    std::free(buffer);
    return true;
}

}
