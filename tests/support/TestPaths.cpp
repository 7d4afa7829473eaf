/*
 * Each path is a QV_ macro the build defines, so only this file's object carries the clone's
 * location.
 */
#include "tests/support/TestPaths.h"

namespace testing_support {

std::filesystem::path sourceDir()
{
    return QV_SOURCE_DIR;
}

std::filesystem::path bundleDir()
{
    return QV_BUNDLE_DIR;
}

std::filesystem::path quorvalentProgram()
{
    return QV_QUORVALENT_BINARY;
}

std::filesystem::path demoPhotosProgram()
{
    return QV_DEMO_PHOTOS_BINARY;
}

std::filesystem::path demoAppsProgram()
{
    return QV_DEMO_APPS_BINARY;
}

}
