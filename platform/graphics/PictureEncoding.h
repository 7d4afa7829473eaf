#pragma once

// Private to the graphics layer: our own pixels written out as JPEG.

#include <string>

namespace platform {

// Appends a baseline JPEG of the 8-bit RGB pixels (rows without padding) to
// `bytes`; false when it could not be written.
bool encodeJPEG(unsigned char const* rgb, int width, int height, int quality, std::string& bytes);

}
