#pragma once

#include <filesystem>

namespace testing_support {

// Where the checkout, the build's bundle pictures and the programs the build
// made lie. They are answered from this one place rather than spelled into
// the headers many tests share: a path of one clone spelled in a shared
// header lands in every object that includes it, and the compiler cache then
// serves none of them to a second clone.
std::filesystem::path sourceDir();
std::filesystem::path bundleDir();
// Empty where the build has no such program.
std::filesystem::path quorvalentProgram();
std::filesystem::path demoPhotosProgram();
std::filesystem::path demoAppsProgram();

}
