/*
 * Builds the new first item of the uploads list, with an empty id; a screen scale of 2 is written
 * as "2.000000".
 */
#include "DesignerPickerUpload.h"

#include <cstdio>

BuilderPicture DesignerPickerUpload::itemFor(std::string const& imageURL, double screenScale)
{
    char scale[32];
    std::snprintf(scale, sizeof scale, "%f", screenScale);
    return { .id = {}, .thumb = imageURL, .image = imageURL, .scale = scale };
}
