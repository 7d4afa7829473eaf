/*
 * Builds an upload's list item: the address as both thumb and image, and the scale as text with
 * six decimals, e.g. 2 gives "2.000000".
 */
#include "DesignerPickerUpload.h"

#include <cstdio>

platform::Json DesignerPickerUpload::itemFor(std::string const& imageURL, double screenScale)
{
    char scale[32];
    std::snprintf(scale, sizeof scale, "%f", screenScale);
    return platform::Json { { "thumb", imageURL }, { "image", imageURL }, { "scale", std::string(scale) } };
}
